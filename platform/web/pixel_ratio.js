// The module's answer to "how many drawn pixels per CSS pixel": the ratio the game chose for the
// quality level (platform/web/web_drawing_buffer.cpp) once it chose one, else the screen's own.
// The window code sizes the canvas and its GL drawable by this answer.
mergeInto(LibraryManager.library, {
  emscripten_get_device_pixel_ratio: function () {
    return Module["offroadPixelRatio"] || (typeof devicePixelRatio == "number" && devicePixelRatio) || 1.0;
  },
});

# The web build's own targets: the web part of the platform layer, the game's module and the
# unit tests that run under Node. Included by the top-level CMakeLists.txt in place of the desktop
# executables.
file(GLOB_RECURSE web_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
add_library(offroad_web STATIC ${web_srcs})
target_link_libraries(offroad_web PUBLIC offroad_sdl)

# Threads the game makes: the row pool's helpers (at most 7) and the ground's deformation workers,
# with room to spare. The browser starts a worker only between two frames, so every one is started
# with the page; a thread beyond them fails to start (the game carries on with fewer helpers)
# instead of waiting for a worker that would never come while the main thread waits.
set(OFFROAD_WEB_THREADS "Math.min(navigator.hardwareConcurrency||4,8)+8" CACHE STRING
    "Web workers started with the page (a JS expression)")
set(web_link_options
    -sPTHREAD_POOL_SIZE=${OFFROAD_WEB_THREADS} -sPTHREAD_POOL_SIZE_STRICT=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sMAXIMUM_MEMORY=1073741824
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sDISABLE_EXCEPTION_CATCHING=0
    -sEXPORTED_RUNTIME_METHODS=FS,IDBFS,addRunDependency,removeRunDependency -lidbfs.js
    -sFORCE_FILESYSTEM=1 -sENVIRONMENT=web,worker -sMODULARIZE=0 -sEXIT_RUNTIME=0
    "SHELL:--js-library ${CMAKE_SOURCE_DIR}/platform/web/pixel_ratio.js")

add_executable(offroad ${CMAKE_SOURCE_DIR}/app/web/web_main.cpp ${CMAKE_SOURCE_DIR}/app/web/web_game.cpp)
target_link_libraries(offroad PRIVATE offroad_app offroad_web)
# The content package of the site: the content folder, the interface's faces with it.
target_link_options(offroad PRIVATE ${web_link_options}
                    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/content@/content")
add_dependencies(offroad offroad_content_files)
set_target_properties(offroad PROPERTIES SUFFIX ".js" LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/pixel_ratio.js)

# The timed races of `make bench-web` (app/race_frame_timer.h) in the browser: not part of the site.
add_executable(offroad_race_frames EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/app/web/race_frames_main.cpp)
target_link_libraries(offroad_race_frames PRIVATE offroad_app offroad_web)
target_link_options(offroad_race_frames PRIVATE ${web_link_options}
                    "SHELL:--preload-file ${CMAKE_BINARY_DIR}/content@/content")
add_dependencies(offroad_race_frames offroad_content_files)
set_target_properties(offroad_race_frames PROPERTIES SUFFIX ".js")

#pragma once

// The one place GL entry points come from (OpenGL ES 3.0): every file that calls GL includes this
// header and no other GL header. On a desktop GL 3.3 core context the same calls dispatch through
// the GL vendor library; a browser's WebGL 2 offers the same set.
#include <GLES3/gl3.h>

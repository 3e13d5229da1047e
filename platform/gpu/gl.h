#pragma once

// The one place the desktop front end takes its GL entry points from: OpenGL ES 3.0. On a desktop
// GL 3.3 core context the same calls dispatch through the GL vendor library.
#include <GLES3/gl3.h>

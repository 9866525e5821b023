// The GL calls of the benchmarks' programs on Windows: opengl32's OpenGL 1.1 and the engine's loaded entry
// points past it (video_glentry.h), in place of GLEW.
#pragma once

#include "video_glentry.h"

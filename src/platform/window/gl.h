#pragma once
// OpenGL 3.3 core, through the vendor-neutral dispatch library (libOpenGL): the functions are
// declared by the Khronos core header, reached through the table opened with the window libraries
// and resolved by the dispatch to whatever context is current (GLX under an SDL window, EGL
// offscreen).
#include "platform/window/window_libraries.h"

#pragma once
// OpenGL 3.3 core, through the vendor-neutral dispatch library (libOpenGL): the functions are
// declared by the Khronos core header and resolved by the dispatch to whatever context is current
// (GLX under an SDL window, EGL offscreen).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

#pragma once

// The OpenGL entry points the renderer uses: through libepoxy on the desktop (an OpenGL 3.3
// core or GLES 3.0 context, told apart at run time), and the browser's WebGL 2 (GLES 3.0) in
// the web build, where the kind of context is known when the game is built.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace Zarvek::Platform {

// True for a desktop OpenGL context, false for GLES / WebGL (whose shaders need the GLSL ES
// version line and precision statements).
inline bool GlIsDesktop() {
#if defined(__EMSCRIPTEN__)
    return false;
#else
    return epoxy_is_desktop_gl();
#endif
}

} // namespace Zarvek::Platform

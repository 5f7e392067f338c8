#pragma once

#include "platform/gl/GlApi.h"

#include <string_view>

namespace Zarvek::Platform {

// One linked shader program, owned. The renderer and the bloom chain write their shaders
// once in the common subset of GLSL 3.30 and GLSL ES 3.00; this type puts the right
// version line in front so the same text serves desktop GL and GLES (and WebGL 2 later).
class GlProgram {
public:
    // Compiles and links; throws std::runtime_error with the driver's log on failure,
    // because a shader that does not build is a programming error, not a run-time state.
    GlProgram(std::string_view vertexSource, std::string_view fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void Use() const { glUseProgram(_program); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(_program, name); }
    GLuint Handle() const { return _program; }

private:
    GLuint _program = 0;
};

} // namespace Zarvek::Platform

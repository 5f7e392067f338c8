/*
 * Builds a program from two shader bodies: each gets the version header for the current context
 * and is compiled, then both are attached and linked. A context must be current throughout,
 * destruction included. Compile and link failures delete their own GL object before throwing the
 * driver's log.
 */
#include "platform/gl/GlProgram.h"

#include <stdexcept>
#include <string>

namespace Zarvek::Platform {

namespace {

std::string VersionHeader() {
    if (GlIsDesktop()) {
        return "#version 330 core\n";
    }
    // GLSL ES gives fragment shaders no default float precision, so the bodies rely on this one.
    // #version has to come first, so a body must not bring its own.
    return "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
}

GLuint Compile(GLenum stage, std::string_view body) {
    const std::string source = VersionHeader() + std::string(body);
    const char* text = source.c_str();
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        glDeleteShader(shader);
        throw std::runtime_error("Shader does not compile: " + log);
    }
    return shader;
}

} // namespace

GlProgram::GlProgram(std::string_view vertexSource, std::string_view fragmentSource) {
    const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = 0;
    try {
        fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    } catch (...) {
        // A constructor that throws never reaches the destructor, so the finished vertex shader
        // has to be released here.
        glDeleteShader(vertex);
        throw;
    }
    _program = glCreateProgram();
    glAttachShader(_program, vertex);
    glAttachShader(_program, fragment);
    glLinkProgram(_program);
    // Attached shaders are only marked for deletion; GL frees them once the program goes, on the
    // failure path below too.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(_program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(_program, length, nullptr, log.data());
        glDeleteProgram(_program);
        throw std::runtime_error("Shader program does not link: " + log);
    }
}

GlProgram::~GlProgram() {
    glDeleteProgram(_program);
}

} // namespace Zarvek::Platform

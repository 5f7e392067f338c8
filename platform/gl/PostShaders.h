#pragma once

#include <string_view>

// GLSL shared by the full-screen passes of the bloom chain and the final composite. Every
// text is in the common subset of GLSL 3.30 and GLSL ES 3.00; GlProgram adds the version.
namespace Zarvek::Platform::PostShaders {

// One triangle that covers the viewport, made from gl_VertexID so the passes need no
// vertex buffer: (0, 0), (2, 0), (0, 2) in texture space.
inline constexpr std::string_view FullscreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Filters a level down to half size with 13 bilinear taps: a centre box weighted 0.5
// and four overlapping corner boxes weighted 0.125 each. It keeps thin bright lines from
// flickering as they move across the texel grid of the smaller level. Each tap goes
// through FETCH(source, uv), which the including shader defines (decoding or not).
inline constexpr std::string_view Downsample13 = R"(
vec3 Downsample13(sampler2D source, vec2 uv, vec2 texel) {
    vec3 a = FETCH(source, uv + texel * vec2(-2.0,  2.0));
    vec3 b = FETCH(source, uv + texel * vec2( 0.0,  2.0));
    vec3 c = FETCH(source, uv + texel * vec2( 2.0,  2.0));
    vec3 d = FETCH(source, uv + texel * vec2(-2.0,  0.0));
    vec3 e = FETCH(source, uv);
    vec3 f = FETCH(source, uv + texel * vec2( 2.0,  0.0));
    vec3 g = FETCH(source, uv + texel * vec2(-2.0, -2.0));
    vec3 h = FETCH(source, uv + texel * vec2( 0.0, -2.0));
    vec3 i = FETCH(source, uv + texel * vec2( 2.0, -2.0));
    vec3 j = FETCH(source, uv + texel * vec2(-1.0,  1.0));
    vec3 k = FETCH(source, uv + texel * vec2( 1.0,  1.0));
    vec3 l = FETCH(source, uv + texel * vec2(-1.0, -1.0));
    vec3 m = FETCH(source, uv + texel * vec2( 1.0, -1.0));
    return e * 0.125 + (a + c + g + i) * 0.03125 + (b + d + f + h) * 0.0625 + (j + k + l + m) * 0.125;
}
)";

// The UI blends colours as displayed (sRGB-encoded); light is added in linear terms, so
// the bloom chain decodes on the way in and the composite encodes on the way out.
inline constexpr std::string_view SrgbTransfer = R"(
vec3 SrgbToLinear(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(0.04045, c));
}
vec3 LinearToSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(0.0031308, c));
}
)";

// A 3x3 tent (1 2 1 / 2 4 2 / 1 2 1) over a smaller level, for smooth upsampling.
inline constexpr std::string_view Tent9 = R"(
vec3 Tent9(sampler2D source, vec2 uv, vec2 texel) {
    vec4 d = vec4(texel, -texel.x, 0.0);
    vec3 s = texture(source, uv - d.xy).rgb;
    s += texture(source, uv - d.wy).rgb * 2.0;
    s += texture(source, uv - d.zy).rgb;
    s += texture(source, uv + d.zw).rgb * 2.0;
    s += texture(source, uv).rgb * 4.0;
    s += texture(source, uv + d.xw).rgb * 2.0;
    s += texture(source, uv + d.zy).rgb;
    s += texture(source, uv + d.wy).rgb * 2.0;
    s += texture(source, uv + d.xy).rgb;
    return s * (1.0 / 16.0);
}
)";

} // namespace Zarvek::Platform::PostShaders

// Banding of 16-bit back buffers in a deeper window (banding_gl.h).
#include "platform/d3d8/banding_gl.h"

#include <cstdio>

#include "platform/d3d8/objects_gl.h"

namespace d3dgl {
namespace {

// Bits of red, green and blue; 0 for a format without bands.
void ChannelBits(D3DFORMAT format, int* red, int* green, int* blue) {
  *red = *green = *blue = 0;
  if (format == D3DFMT_R5G6B5) *red = 5, *green = 6, *blue = 5;
  if (format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5) *red = *green = *blue = 5;
}

// An 8-bit channel as a target of `bits` stores a clear to it (the nearest level),
// widened again by repeating the bits.
unsigned BandedChannel(unsigned value, int bits) {
  const unsigned levels = (1u << bits) - 1;
  const unsigned kept = (value * levels + 127) / 255;
  return (kept << (8 - bits)) | (kept >> (2 * bits - 8));
}

const char* const kStageCode[] = {
    "  vec4 c = gl_Color;\n",
    // One element of two lines: the parentheses say so to the compiler.
    ("  vec4 t = texture2D(texture0, gl_TexCoord[0].st);\n"
     "  vec4 c = vec4(t.rgb, mix(gl_Color.a, t.a, textureAlpha));\n"),
    "  vec4 c = gl_Color * texture2D(texture0, gl_TexCoord[0].st);\n",
};

// Each channel as a 16-bit target on llvmpipe stores it: the colour's nearest 8-bit
// value, then its top bits (no rounding to the nearest 16-bit level), written as the
// level itself so that the 8-bit window widens it by repeating the bits. The level is
// floor((c * 255 + 0.5) / 2^dropped), which is the top bits of the nearest 8-bit value,
// in one multiply-add and a floor: scaling by a power of two rounds alike, so it is
// exact. The stage's colour is in 0..1 already (clamped colours, unsigned normalised
// texels), and a fragment's cost counts at the size a full-screen frame is shown. A
// format without alpha stores none, and reads back as opaque (blending with the
// destination's alpha too): the alpha written is 1, and a replacing stage then needs
// no diffuse colour at all.
GLuint MakeProgram(BandedStage stage, int red, int green, int blue, bool alpha) {
  auto scale = [](int bits) { return 255.0 / (1 << (8 - bits)); };
  auto offset = [](int bits) { return 0.5 / (1 << (8 - bits)); };
  char source[1024];
  std::snprintf(source, sizeof source,
                "#version 120\n"
                "uniform sampler2D texture0;\n"
                "uniform float textureAlpha;\n"
                "void main() {\n"
                "%s"
                "  const vec3 scale = vec3(%.9g, %.9g, %.9g);\n"
                "  const vec3 offset = vec3(%.9g, %.9g, %.9g);\n"
                "  const vec3 levels = vec3(%d.0, %d.0, %d.0);\n"
                "  gl_FragColor = vec4(floor(c.rgb * scale + offset) / levels, %s);\n"
                "}\n",
                kStageCode[static_cast<int>(stage)], scale(red), scale(green), scale(blue),
                offset(red), offset(green), offset(blue), (1 << red) - 1, (1 << green) - 1,
                (1 << blue) - 1, alpha ? "c.a" : "1.0");
  const char* text = source;
  const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  GLuint program = 0;
  if (ok == GL_TRUE) {
    program = NewProgram();
    glAttachShader(program, shader);
    glLinkProgram(program);
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) DeleteProgram(&program);
  }
  glDeleteShader(shader);  // the program keeps it while it lives
  if (program) {
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "texture0"), 0);
  }
  return program;
}

}  // namespace

bool HasBanding(D3DFORMAT backBufferFormat) {
  int red, green, blue;
  ChannelBits(backBufferFormat, &red, &green, &blue);
  return red != 0;
}

D3DCOLOR BandedClearColor(D3DCOLOR color, D3DFORMAT backBufferFormat) {
  int red, green, blue;
  ChannelBits(backBufferFormat, &red, &green, &blue);
  if (red == 0) return color;
  return (color & 0xff000000u) | (BandedChannel((color >> 16) & 0xff, red) << 16) |
         (BandedChannel((color >> 8) & 0xff, green) << 8) | BandedChannel(color & 0xff, blue);
}

void BandingPrograms::Use(BandedStage stage, bool textureHasAlpha) {
  const int i = static_cast<int>(stage);
  if (!programs_[i] && !failed_[i]) {
    int red, green, blue;
    ChannelBits(format_, &red, &green, &blue);
    programs_[i] = MakeProgram(stage, red, green, blue, format_ == D3DFMT_A1R5G5B5);
    failed_[i] = programs_[i] == 0;
  }
  glUseProgram(programs_[i]);
  const GLint textureAlpha = programs_[i] ? glGetUniformLocation(programs_[i], "textureAlpha") : -1;
  if (textureAlpha >= 0) glUniform1f(textureAlpha, textureHasAlpha ? 1.0f : 0.0f);
}

void BandingPrograms::Release() {
  glUseProgram(0);
  for (GLuint& program : programs_) DeleteProgram(&program);
}

}  // namespace d3dgl

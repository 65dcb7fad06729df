// OpenGL object bookkeeping and offscreen render targets for the Direct3D 8
// stand-in. Render targets are render buffers only: they are drawn into and blitted
// or read from, never sampled. They are made through calls that OpenGL 3.0 and the
// ARB and EXT framebuffer extensions share, so that a 2.1 driver with only the EXT
// ones serves too; the caller checks the driver offers targets at all (gl_features.h).
#include "platform/d3d8/objects_gl.h"

#include "platform/d3d8/d3d8_diagnostics.h"

namespace d3dgl {
namespace {

int g_renderTargetsMade = 0;

// The storage call of a target with no samples exists without multisampling.
void AllocateRenderbuffer(GLuint name, int samples, unsigned format, int width, int height) {
  glBindRenderbuffer(GL_RENDERBUFFER, name);
  if (samples > 0)
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  else
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
}

// The bound complete framebuffer's samples, as the driver made them: it may round a
// count up, which would be another multisample type. Asked of the framebuffer, not of
// the render buffer, whose sample query Mesa refuses without ARB_framebuffer_object.
bool BoundFramebufferHasSamples(int samples) {
  GLint got = -1;
  glGetIntegerv(GL_SAMPLES, &got);
  return got == samples;
}

int& LiveGlNameCount() {
  static int count = 0;
  return count;
}

template <class GenFn>
GLuint NewCounted(GenFn genFn) {
  GLuint name = 0;
  genFn(1, &name);
  if (name) ++LiveGlNameCount();
  return name;
}

template <class DeleteFn>
void DeleteCounted(GLuint* name, DeleteFn deleteFn) {
  if (!*name) return;
  deleteFn(1, name);
  *name = 0;
  --LiveGlNameCount();
}

}  // namespace

GLuint NewTexture() { return NewCounted(glGenTextures); }
GLuint NewBuffer() { return NewCounted(glGenBuffers); }
GLuint NewFramebuffer() { return NewCounted(glGenFramebuffers); }
GLuint NewRenderbuffer() { return NewCounted(glGenRenderbuffers); }
GLuint NewProgram() {
  const GLuint name = glCreateProgram();
  if (name) ++LiveGlNameCount();
  return name;
}
void DeleteTexture(GLuint* name) { DeleteCounted(name, glDeleteTextures); }
void DeleteBuffer(GLuint* name) { DeleteCounted(name, glDeleteBuffers); }
void DeleteFramebuffer(GLuint* name) { DeleteCounted(name, glDeleteFramebuffers); }
void DeleteRenderbuffer(GLuint* name) { DeleteCounted(name, glDeleteRenderbuffers); }
void DeleteProgram(GLuint* name) {
  DeleteCounted(name, [](GLsizei, const GLuint* n) { glDeleteProgram(*n); });
}

int& LiveGlContextCount() {
  static int count = 0;
  return count;
}

bool CreateRenderTarget(RenderTarget* target, int width, int height, unsigned colorFormat,
                        unsigned depthFormat, int samples) {
  while (glGetError() != GL_NO_ERROR) {
  }
  RenderTarget made;
  made.width = width;
  made.height = height;
  made.samples = samples;
  made.colorFormat = colorFormat;
  made.depthFormat = depthFormat;
  made.framebuffer = NewFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, made.framebuffer);
  made.color = NewRenderbuffer();
  AllocateRenderbuffer(made.color, samples, colorFormat, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made.color);
  if (depthFormat) {
    made.depth = NewRenderbuffer();
    AllocateRenderbuffer(made.depth, samples, depthFormat, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, made.depth);
    // Both attachment points: the EXT extensions know no depth-stencil one.
    if (depthFormat == GL_DEPTH24_STENCIL8)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, made.depth);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  const bool ok = complete && BoundFramebufferHasSamples(samples) && glGetError() == GL_NO_ERROR;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok) {
    DestroyRenderTarget(&made);
    return false;
  }
  *target = made;
  ++g_renderTargetsMade;
  return true;
}

void DestroyRenderTarget(RenderTarget* target) {
  DeleteRenderbuffer(&target->depth);
  DeleteRenderbuffer(&target->color);
  DeleteFramebuffer(&target->framebuffer);
  *target = RenderTarget();
}

namespace {
int NamesOf(const RenderTarget& target) {
  return (target.framebuffer != 0) + (target.color != 0) + (target.depth != 0);
}
}  // namespace

void SetAsideRenderTarget(RenderTarget* target) { LiveGlNameCount() -= NamesOf(*target); }

void TakeBackRenderTarget(RenderTarget* target) { LiveGlNameCount() += NamesOf(*target); }

void DeleteSetAsideRenderTarget(RenderTarget* target) {
  TakeBackRenderTarget(target);
  DestroyRenderTarget(target);
}

}  // namespace d3dgl

int StandInLiveGlObjects() { return d3dgl::LiveGlNameCount(); }
int StandInRenderTargetsMade() { return d3dgl::g_renderTargetsMade; }
int StandInLiveGlContexts() { return d3dgl::LiveGlContextCount(); }

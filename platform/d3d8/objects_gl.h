// OpenGL object names made and deleted in one place, so that their number is known.
#pragma once

#include <epoxy/gl.h>

namespace d3dgl {

GLuint NewTexture();
GLuint NewBuffer();
GLuint NewFramebuffer();
GLuint NewRenderbuffer();
GLuint NewProgram();
// Each deletes a non-zero name and clears it.
void DeleteTexture(GLuint* name);
void DeleteBuffer(GLuint* name);
void DeleteFramebuffer(GLuint* name);
void DeleteRenderbuffer(GLuint* name);
void DeleteProgram(GLuint* name);

int& LiveGlContextCount();

// An offscreen render target: a colour and an optional depth render buffer.
struct RenderTarget {
  GLuint framebuffer = 0;
  GLuint color = 0;
  GLuint depth = 0;
  int width = 0;
  int height = 0;
  int samples = 0;
  unsigned colorFormat = 0;
  unsigned depthFormat = 0;
};
// Needs the device's context current. False (and nothing left made) when the
// driver cannot make it, out of memory included.
bool CreateRenderTarget(RenderTarget* target, int width, int height, unsigned colorFormat,
                        unsigned depthFormat, int samples);
void DestroyRenderTarget(RenderTarget* target);
// A target set aside leaves the count of live names until it is taken back; one
// deleted while set aside leaves the count as it is.
void SetAsideRenderTarget(RenderTarget* target);
void TakeBackRenderTarget(RenderTarget* target);
void DeleteSetAsideRenderTarget(RenderTarget* target);

}  // namespace d3dgl

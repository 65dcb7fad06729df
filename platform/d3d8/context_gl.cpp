// GL contexts kept across devices (context_gl.h). A context comes back to its
// initial state through the attribute stacks: everything the device may change
// that the stacks hold is pushed once when the context is new and popped when a
// device hands it back; the rest (bindings of buffers, matrices, the error flag) the
// device sets before use or is reset here, and the device binds the window's
// framebuffer again itself (a driver without framebuffer objects has no call for it).
#include "platform/d3d8/context_gl.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <vector>

#include "platform/d3d8/d3d8_diagnostics.h"
#include "platform/user32/standin_window.h"

namespace d3dgl {
namespace {

// Mesa keeps state for every window a context has drawn to until the context
// goes (resident memory grew by hundreds of MB over 160 rebuilds with one context
// for all; with a fresh one every 8 devices, no more than with one per device):
// a context serves this many devices, then makes way for a new one.
constexpr int kDevicesPerContext = 8;

SDL_GLContext g_kept = nullptr;
int g_keptServed = 0;  // devices the kept context has served so far
// The context a device took from the keeper, and how many it had served before.
SDL_GLContext g_taken = nullptr;
int g_takenServed = 0;
int g_made = 0;

// Render targets of released devices, newest first, and the context they live in.
// A full-screen device leaves two; a windowed one after it, none of its own.
constexpr size_t kKeptTargets = 4;
std::vector<RenderTarget> g_keptTargets;
SDL_GLContext g_targetsContext = nullptr;

// The context is going: its objects go with it.
void ForgetTargetsOf(SDL_GLContext context) {
  if (context == nullptr || context != g_targetsContext) return;
  g_keptTargets.clear();
  g_targetsContext = nullptr;
}

// SDL's offscreen driver gives each window a GL surface of its own first size
// that a context learns only when first made current: no reuse there.
bool MayKeep() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0;
}

void ClearErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

void SaveInitialState() {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
}

void RestoreInitialState() {
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glPopClientAttrib();
  glPopAttrib();
  ClearErrors();
}

SDL_GLContext TakeKept(SDL_Window* window) {
  SDL_GLContext context = g_kept;
  g_kept = nullptr;
  if (context == nullptr) return nullptr;
  if (SDL_GL_MakeCurrent(window, context) != 0) {
    ForgetTargetsOf(context);
    SDL_GL_DeleteContext(context);  // a window of another visual: start afresh
    return nullptr;
  }
  g_taken = context;
  g_takenServed = g_keptServed;
  return context;
}

void Discard(SDL_Window* window, SDL_GLContext context) {
  if (context == g_taken) g_taken = nullptr;
  ForgetTargetsOf(context);
  SDL_GL_MakeCurrent(window, nullptr);
  SDL_GL_DeleteContext(context);
}

}  // namespace

// SDL watches for X errors only while its own GLX calls run; an answer the server
// sends later (to a request of the GL driver's, or of the window's surface) would end
// the process under Xlib's default handler. The trap takes those, and Caught waits
// until the server has answered everything.
void* AcquireGlContext(SDL_Window* window) {
  StandInXErrorTrap trap;
  SDL_GLContext context = TakeKept(window);
  if (context == nullptr) {
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) return nullptr;
    ++g_made;
  }
  if (trap.Caught(window)) {
    Discard(window, context);
    return nullptr;
  }
  SaveInitialState();
  return context;
}

void ReturnGlContext(SDL_Window* window, void* context) {
  if (context == nullptr) return;
  const int served = (context == g_taken ? g_takenServed : 0) + 1;
  if (window != nullptr && g_kept == nullptr && MayKeep() && served < kDevicesPerContext) {
    if (context == g_taken) g_taken = nullptr;
    RestoreInitialState();
    SDL_GL_MakeCurrent(window, nullptr);
    g_kept = context;
    g_keptServed = served;
    return;
  }
  Discard(window, context);
}

void KeepRenderTarget(RenderTarget* target) {
  if (target->framebuffer == 0) return;
  SDL_GLContext current = SDL_GL_GetCurrentContext();
  if (g_keptTargets.empty()) g_targetsContext = current;
  if (current == nullptr || current != g_targetsContext) {
    DestroyRenderTarget(target);
    return;
  }
  SetAsideRenderTarget(target);
  g_keptTargets.insert(g_keptTargets.begin(), *target);
  *target = RenderTarget();
  while (g_keptTargets.size() > kKeptTargets) {
    DeleteSetAsideRenderTarget(&g_keptTargets.back());
    g_keptTargets.pop_back();
  }
}

bool ObtainRenderTarget(RenderTarget* target, int width, int height, unsigned colorFormat,
                        unsigned depthFormat, int samples) {
  if (g_targetsContext != nullptr && SDL_GL_GetCurrentContext() == g_targetsContext) {
    for (auto kept = g_keptTargets.begin(); kept != g_keptTargets.end(); ++kept) {
      if (kept->width != width || kept->height != height || kept->colorFormat != colorFormat ||
          kept->depthFormat != depthFormat || kept->samples != samples)
        continue;
      *target = *kept;
      g_keptTargets.erase(kept);
      TakeBackRenderTarget(target);
      return true;
    }
  }
  return CreateRenderTarget(target, width, height, colorFormat, depthFormat, samples);
}

void DropKeptGlContext() {
  ForgetTargetsOf(g_kept);
  if (g_kept != nullptr) SDL_GL_DeleteContext(g_kept);
  g_kept = nullptr;
}

}  // namespace d3dgl
int StandInGlContextsMade() { return d3dgl::g_made; }

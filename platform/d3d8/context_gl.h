// The process's GL contexts for the devices. Releasing a device keeps its context
// for the next device (one context at most, for a few devices in turn), made
// current on the next device's window: a rebuild then makes no new context, and
// llvmpipe keeps the shaders it compiled for it (a blit between formats, the banding
// programs, a drawing state's fragment code: tens of ms each on a first use).
// All stand-in windows have the same GL attributes, so the context fits them all.
#pragma once

#include "platform/d3d8/objects_gl.h"

struct SDL_Window;

namespace d3dgl {

// A context current on this window, in OpenGL's initial state: the kept one, or
// a new one. Null when none can be made, an X error the server raised meanwhile
// included (trapped: it does not end the process).
void* AcquireGlContext(SDL_Window* window);
// Hands back a context from AcquireGlContext. It must be current on `window`
// (null when the window is already gone, or the context of no further use: it is
// deleted then), with the window's framebuffer bound. Every GL object the device
// made must be deleted, or given to KeepRenderTarget, by now.
void ReturnGlContext(SDL_Window* window, void* context);
// Render targets outlive their device with the kept context, for the next device
// that asks for the same size, formats and samples: llvmpipe zero-fills a new
// render buffer, and a full-screen F4 at 800 x 600 paid 3-5 ms for its pair of
// targets. Both need the device's context current.
// Takes the target (left empty); the context keeps a few, the newest, while it is kept.
void KeepRenderTarget(RenderTarget* target);
// A kept target of that shape, or a new one as CreateRenderTarget makes it.
bool ObtainRenderTarget(RenderTarget* target, int width, int height, unsigned colorFormat,
                        unsigned depthFormat, int samples);
// Deletes the kept context; before SDL video ends.
void DropKeptGlContext();

}  // namespace d3dgl

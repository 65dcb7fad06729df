// The process's GL contexts for the devices. Releasing a device keeps its context
// for the next device (one context at most, for a few devices in turn), made
// current on the next device's window: a rebuild then makes no new context, and
// llvmpipe keeps the shaders it compiled for it (the scaled blit of a full-screen
// frame costs ~70 ms to compile).
// All stand-in windows have the same GL attributes, so the context fits them all.
#pragma once

struct SDL_Window;

namespace d3dgl {

// A context current on this window, in OpenGL's initial state: the kept one, or
// a new one. Null when none can be made.
void* AcquireGlContext(SDL_Window* window);
// Hands back a context from AcquireGlContext. It must be current on `window`
// (null when the window is already gone: the context is deleted then). Every GL
// object the device made must be deleted by now.
void ReturnGlContext(SDL_Window* window, void* context);
// Deletes the kept context; before SDL video ends.
void DropKeptGlContext();

}  // namespace d3dgl

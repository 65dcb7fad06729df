// The application shell: the window procedure and the build and teardown of the
// window, the device and the Scene.
#pragma once

#include "app/app_state.h"

constexpr const char kWindowClassName[] = "DX";
constexpr const char kWindowTitle[] = "Velmorin";
constexpr int kIconResource = 101;

// Process exit codes: a build that failed is reported as a failure.
constexpr int kExitNormal = 0;
constexpr int kExitBuildFailed = 1;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Builds Direct3D, the window class, the window, the device and the Scene; returns 1,
// or 0 after tearing down what it built and showing one message.
int CreateWindowAndDevice(const char* title, int width, int height, int colorBits, bool fullscreen);
// Releases the device and Direct3D, destroys the window, unregisters the class; safe
// on a partly built state. The caller destroys the Scene first.
void DestroyWindowAndDevice();

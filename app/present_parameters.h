// The device's presentation parameters, chosen from the settings and the desktop.
#pragma once

#include "gfx/d3d.h"

struct PresentRequest {
  bool fullscreen;
  int width;        // the full-screen back buffer size
  int height;
  int colorBits;
  int vsync;
  int multisample;  // passed to Direct3D unchanged
  HWND window;
  D3DFORMAT desktopFormat;
  int clientWidth;  // the windowed back buffer size
  int clientHeight;
};

D3DPRESENT_PARAMETERS ChoosePresentParameters(const PresentRequest& request);

// The two process-wide records: what the program holds (AppState) and what the
// settings file asked for (StartupSettings). Both start as their defaults; neither
// has a constructor that runs at start-up.
#pragma once

#include "gfx/d3d.h"
#include "platform/win32.h"

class Scene;

// One flag per Windows virtual-key code, 1 while the key or button is down.
typedef unsigned char KeyState[256];

struct AppStateRecord {
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  IDirect3D8* direct3d = nullptr;    // one reference
  IDirect3DDevice8* device = nullptr;  // one reference
  Scene* scene = nullptr;
  int sceneFailed = 0;        // set by a Scene constructor that could not finish
  unsigned char active = 1;   // frames are drawn only while set
  KeyState keys = {};
};

struct StartupSettingsRecord {
  int width = 800;
  int height = 600;
  int colorBits = 16;
  unsigned char fullscreen = 1;  // also the current display mode while running
  int english = 1;               // 1: English messages, 0: Slovak
  int vsync = 0;
  int multisample = 0;           // a D3DMULTISAMPLE_TYPE, passed on unchecked
};

extern AppStateRecord AppState;
extern StartupSettingsRecord StartupSettings;

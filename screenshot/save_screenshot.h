// F12's capture: what the display shows, stored as the next free screenNNN.bmp.
#pragma once

#include "gfx/d3d.h"

// Silent: every failure just ends the call, with nothing held and no file left.
// The capture surface is released before any file work starts.
void SaveDisplayScreenshot(IDirect3DDevice8* device);

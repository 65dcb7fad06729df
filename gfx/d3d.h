// The one header through which the program reaches Direct3D 8 and D3DX: the
// system's Direct3D 8 header on Windows, our declarations everywhere else, and our
// own D3DX subset on both.
#pragma once

#include "gfx/d3dx.h"

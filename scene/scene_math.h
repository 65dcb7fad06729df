// The Scene's matrices as pure functions of their inputs.
#pragma once

#include "gfx/d3d.h"

// The cube turned about Y by angleY, then about X by angleX (degrees), then moved
// 5 units along +Z in front of the camera: W = Ry(y) * Rx(x) for row vectors.
D3DMATRIX WorldMatrix(float angleXDegrees, float angleYDegrees);

// The left-handed perspective for a drawing area of width x height: pi/4 vertical
// field of view, planes at 0.1 and 100. A height of 0 is not guarded (a minimised
// window): the matrix then holds an infinity or NaN until the next real size.
D3DMATRIX ProjectionMatrix(int width, int height);

D3DMATRIX IdentityMatrix();

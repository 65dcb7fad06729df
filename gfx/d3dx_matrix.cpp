// D3DXMatrixPerspectiveFovLH: the left-handed perspective projection, row-vector form.
#include "gfx/d3dx.h"

#include <cmath>

D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect,
                                              FLOAT zn, FLOAT zf) {
  const float yScale = std::cos(fovy / 2) / std::sin(fovy / 2);
  const float xScale = yScale / Aspect;
  const float depth = zf / (zf - zn);
  *pOut = D3DXMATRIX{};
  pOut->_11 = xScale;
  pOut->_22 = yScale;
  pOut->_33 = depth;
  pOut->_34 = 1.0f;
  pOut->_43 = -zn * depth;
  return pOut;
}

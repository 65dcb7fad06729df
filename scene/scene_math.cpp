#include "scene/scene_math.h"

#include <cmath>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kCubeDistance = 5.0f;
constexpr float kFieldOfView = 0.7853982f;  // pi/4
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 100.0f;

}  // namespace

D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

D3DMATRIX WorldMatrix(float angleXDegrees, float angleYDegrees) {
  const float x = angleXDegrees * kDegreesToRadians;
  const float y = angleYDegrees * kDegreesToRadians;
  const float sx = std::sin(x), cx = std::cos(x);
  const float sy = std::sin(y), cy = std::cos(y);
  D3DMATRIX m = IdentityMatrix();
  m._11 = cy;
  m._12 = sy * sx;
  m._13 = -sy * cx;
  m._22 = cx;
  m._23 = sx;
  m._31 = sy;
  m._32 = -cy * sx;
  m._33 = cy * cx;
  m._43 = kCubeDistance;
  return m;
}

D3DMATRIX ProjectionMatrix(int width, int height) {
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, aspect, kNearPlane, kFarPlane);
  return projection;
}

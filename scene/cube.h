// The cube's 24 vertices: six faces of four, each face one triangle strip whose
// first triangle winds clockwise seen from outside (Direct3D's front face).
#pragma once

#include "scene/scene.h"

constexpr int kCubeVertexCount = 24;
constexpr int kCubeFaceCount = 6;
constexpr int kVerticesPerFace = 4;
constexpr UINT kCubeBufferBytes = kCubeVertexCount * sizeof(CubeVertex);

extern const CubeVertex kCubeVertices[kCubeVertexCount];

// The cube's image, relative to the working directory.
constexpr const char kTexturePath[] = "data/textura.jpg";

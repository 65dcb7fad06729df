// Reducing a picture drawn at the size it is shown back to the back buffer's size:
// each pixel of the result is the area-weighted mean of the pixels it covers (a box
// filter), so a frame drawn at 1440 x 1080 reads back as the 800 x 600 frame seen
// through a smoother sampling of the same scene. Plain CPU code, no OpenGL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/winapi/d3d8.h"

namespace d3dgl {

// Reduces (or, for the same size, copies) srcW x srcH pixels of 4 bytes to dstW x dstH,
// every byte a channel of its own. Pitches may be negative (rows from the bottom: pass
// the last row and minus the pitch). Each result byte is the rounded area-weighted
// mean of the source bytes under it.
void BoxReduce(const uint8_t* src, ptrdiff_t srcPitch, int srcW, int srcH, uint8_t* dst,
               ptrdiff_t dstPitch, int dstW, int dstH);

// Packs `count` 0xAARRGGBB pixels into a back-buffer format (the nearest level of each
// channel, as an OpenGL read of the format rounds); false for a format not handled.
bool PackArgb(const uint32_t* argb, int count, D3DFORMAT format, uint8_t* dst);

}  // namespace d3dgl

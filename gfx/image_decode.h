// Image files by content, never by name: BMP, JPEG/JFIF and PNG, tried in that order.
#pragma once

#include "gfx/image.h"

namespace d3dx {

// The header of whichever kind the bytes are; Corrupt when they are none of them.
DecodeStatus ReadImageHeader(const uint8_t* data, size_t size, ImageHeader* header);

// Decodes an image whose header was read. minWidth x minHeight is the size it will be
// scaled to (0 x 0 for the full size): a decoder that can shrink on the way may
// deliver anything down to that, never smaller. A decoder that can write `order`
// directly does; the others give RGBA (image->order says which).
DecodeStatus DecodeImage(const uint8_t* data, size_t size, const ImageHeader& header,
                         uint32_t minWidth, uint32_t minHeight, Image* image,
                         ChannelOrder order = ChannelOrder::Rgba);

}  // namespace d3dx

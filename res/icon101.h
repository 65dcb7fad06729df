// Icon 101 for the Linux stand-in, made by tools/make_icon.py (do not edit; rerun it):
// the same pictures as res/velmorin.ico, as RGBA bytes, rows top to bottom.
#pragma once

extern const unsigned char kIcon101Rgba32[32 * 32 * 4];
extern const unsigned char kIcon101Rgba16[16 * 16 * 4];

// A 16-bit back buffer drawn straight into a deeper window: every colour written is
// rounded to the format's levels (5-6-5 or 5-5-5), so the window shows the same
// banding a 16-bit target would, without a target of its own and a conversion blit
// each frame. Draws go through a small fragment program in place of the fixed-function
// texture stage (the vertex stage stays fixed-function); clears take the colour a
// 16-bit target would store.
#pragma once

#include <epoxy/gl.h>

#include "platform/winapi/d3d8.h"

namespace d3dgl {

// Whether a back buffer of this format has bands to keep in a deeper window.
bool HasBanding(D3DFORMAT backBufferFormat);
// The colour a target of this 16-bit format stores for a clear to `color` (the nearest
// level of each channel, where a drawn colour keeps the top bits of its 8-bit value:
// llvmpipe's 16-bit targets do both), widened back to 8 bits a channel (bit
// replication, as a read of such a target gives it); the colour as it is for any
// other format. Alpha is kept.
D3DCOLOR BandedClearColor(D3DCOLOR color, D3DFORMAT backBufferFormat);

// What the texture stage does, as the device chose it (a GL texture environment).
enum class BandedStage { kColor, kReplace, kModulate };

// The fragment programs, made on first use in the current context.
class BandingPrograms {
 public:
  explicit BandingPrograms(D3DFORMAT backBufferFormat) : format_(backBufferFormat) {}
  // Binds the program for this stage (0 when it cannot be made: the fixed-function
  // stage then draws unbanded). textureHasAlpha: the bound texture's GL format has
  // alpha, which a replacing stage takes, as the fixed-function one does.
  void Use(BandedStage stage, bool textureHasAlpha);
  // Unbinds and deletes every program; the context must be current.
  void Release();

 private:
  D3DFORMAT format_;
  GLuint programs_[3] = {};
  bool failed_[3] = {};
};

}  // namespace d3dgl

// Pixel and vertex format tables of the Direct3D 8 stand-in, and the OpenGL enums of
// its render and sampler states (no device, no context).
// Covers the formats the program, its texture loader and its tests use; palettes,
// compressed and bump formats are not held.
#include "platform/d3d8/d3d_formats.h"

#include <epoxy/gl.h>

namespace d3dgl {

int BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R8G8B8:
      return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
      return 2;
    case D3DFMT_L8:
    case D3DFMT_A8:
      return 1;
    default:
      return 0;
  }
}

int SurfacePitch(D3DFORMAT format, int width) {
  const int row = BytesPerPixel(format) * width;
  return (row + 3) & ~3;
}

bool IsPixelFormat(D3DFORMAT format) { return BytesPerPixel(format) != 0; }

// Direct3D 8 drivers offer no 24-bit textures; refusing them here keeps the texture
// loader on the same path (X8R8G8B8) as on Windows.
bool IsTextureFormat(D3DFORMAT format) { return IsPixelFormat(format) && format != D3DFMT_R8G8B8; }

bool IsBackBufferFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return true;
    default:
      return false;
  }
}

bool IsDepthFormat(D3DFORMAT format) {
  return format == D3DFMT_D16 || format == D3DFMT_D24X8 || format == D3DFMT_D24S8;
}

bool NeedsOwnColorTarget(D3DFORMAT backBufferFormat) {
  return backBufferFormat == D3DFMT_R5G6B5 || backBufferFormat == D3DFMT_X1R5G5B5 ||
         backBufferFormat == D3DFMT_A1R5G5B5;
}

D3DFORMAT DesktopFormat(int bitsPerPixel) {
  if (bitsPerPixel == 16) return D3DFMT_R5G6B5;
  if (bitsPerPixel == 15) return D3DFMT_X1R5G5B5;
  return D3DFMT_X8R8G8B8;
}

bool GlPixelsFor(D3DFORMAT format, GlPixels* out) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
      return true;
    case D3DFMT_X8R8G8B8:
      *out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
      return true;
    case D3DFMT_R8G8B8:
      *out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
      return true;
    case D3DFMT_R5G6B5:
      *out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
      return true;
    case D3DFMT_X1R5G5B5:
      *out = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
      return true;
    case D3DFMT_A1R5G5B5:
      *out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
      return true;
    case D3DFMT_A4R4G4B4:
      *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
      return true;
    case D3DFMT_X4R4G4B4:
      *out = {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
      return true;
    case D3DFMT_L8:
      *out = {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE};
      return true;
    case D3DFMT_A8:
      *out = {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE};
      return true;
    case D3DFMT_A8L8:
      *out = {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
      return true;
    default:
      return false;
  }
}

unsigned GlDepthFormatFor(D3DFORMAT depthFormat) {
  switch (depthFormat) {
    case D3DFMT_D16: return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24S8: return GL_DEPTH24_STENCIL8;
    default: return GL_DEPTH_COMPONENT24;  // D24X8: its 8 bits are padding, no stencil
  }
}

bool DecodeFvf(DWORD fvf, FvfLayout* out) {
  const DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
                      D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
  if (fvf & ~known) return false;
  FvfLayout layout;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ:
      layout.stride = 12;
      break;
    case D3DFVF_XYZRHW:
      layout.stride = 16;
      layout.transformed = true;
      break;
    default:
      return false;
  }
  if (fvf & D3DFVF_NORMAL) {
    if (layout.transformed) return false;
    layout.normalOffset = layout.stride;
    layout.stride += 12;
  }
  if (fvf & D3DFVF_PSIZE) layout.stride += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuseOffset = layout.stride;
    layout.stride += 4;
  }
  if (fvf & D3DFVF_SPECULAR) layout.stride += 4;
  layout.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (layout.texCount > 8) return false;
  if (layout.texCount > 0) layout.texOffset = layout.stride;
  layout.stride += 8 * layout.texCount;
  *out = layout;
  return true;
}

UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount) {
  if (primitiveCount == 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST:
      return primitiveCount;
    case D3DPT_LINELIST:
      return primitiveCount * 2;
    case D3DPT_LINESTRIP:
      return primitiveCount + 1;
    case D3DPT_TRIANGLELIST:
      return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return primitiveCount + 2;
    default:
      return 0;
  }
}

UINT FullMipLevels(UINT width, UINT height) {
  UINT largest = width > height ? width : height;
  UINT levels = 1;
  while (largest > 1) {
    largest >>= 1;
    ++levels;
  }
  return levels;
}

UINT MipSize(UINT topSize, UINT level) {
  const UINT size = level < 32 ? topSize >> level : 0;
  return size ? size : 1;
}

unsigned GlCompare(DWORD func) {
  switch (func) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
  }
}

unsigned GlBlend(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    default: return GL_ONE;
  }
}

unsigned GlPrimitive(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST: return GL_POINTS;
    case D3DPT_LINELIST: return GL_LINES;
    case D3DPT_LINESTRIP: return GL_LINE_STRIP;
    case D3DPT_TRIANGLELIST: return GL_TRIANGLES;
    case D3DPT_TRIANGLESTRIP: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
  }
}

unsigned GlWrap(DWORD address) {
  switch (address) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_REPEAT;
  }
}

unsigned GlMagFilter(DWORD magFilter) {
  return magFilter == D3DTEXF_POINT ? GL_NEAREST : GL_LINEAR;
}

unsigned GlMinFilter(DWORD minFilter, DWORD mipFilter, bool mipmapped) {
  const bool linear = minFilter != D3DTEXF_POINT && minFilter != D3DTEXF_NONE;
  if (!mipmapped || mipFilter == D3DTEXF_NONE) return linear ? GL_LINEAR : GL_NEAREST;
  if (mipFilter == D3DTEXF_POINT) return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

}  // namespace d3dgl

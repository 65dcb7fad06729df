// Stands in for D3DXCreateTextureFromFileExA until gfx/ has the real loader: any
// readable, non-empty file becomes a 64 x 64 texture with a full mip chain.
#include <cstdio>

#include "tests/fake/fake_internal.h"

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 device, LPCSTR file, UINT width, UINT height,
                                            UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                                            LPDIRECT3DTEXTURE8* texture) {
  fake::Call& call = fake::internal::Record(
      "D3DXCreateTextureFromFileExA", fake::Kind::None, 0,
      {fake::AsArg(device), width, height, mipLevels, usage, format, pool, filter, mipFilter, colorKey,
       fake::AsArg(info), fake::AsArg(palette), fake::AsArg(texture)});
  call.texts = {file ? file : ""};
  if (!device || !file || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  std::FILE* opened = std::fopen(file, "rb");
  const bool readable = opened && std::fgetc(opened) != EOF;
  if (opened) std::fclose(opened);
  if (!readable) return D3DXERR_INVALIDDATA;
  return device->CreateTexture(64, 64, 0, 0, D3DFMT_X8R8G8B8, pool, texture);
}

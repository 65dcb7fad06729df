#include "app/present_parameters.h"

namespace {

D3DFORMAT FullscreenFormat(int colorBits, D3DFORMAT desktopFormat) {
  switch (colorBits) {
    case 16: return D3DFMT_R5G6B5;
    case 24: return D3DFMT_R8G8B8;
    case 32: return D3DFMT_X8R8G8B8;
    default: return desktopFormat;
  }
}

// A 24-bit colour depth gets a 16-bit depth buffer too.
D3DFORMAT DepthFormat(int colorBits) {
  return colorBits == 16 || colorBits == 24 ? D3DFMT_D16 : D3DFMT_D24X8;
}

}  // namespace

D3DPRESENT_PARAMETERS ChoosePresentParameters(const PresentRequest& request) {
  D3DPRESENT_PARAMETERS params{};
  params.BackBufferCount = 1;
  params.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(request.multisample);
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = request.window;
  params.Windowed = request.fullscreen ? FALSE : TRUE;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = DepthFormat(request.colorBits);
  params.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
  if (request.fullscreen) {
    params.FullScreen_PresentationInterval =
        request.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    params.BackBufferWidth = static_cast<UINT>(request.width);
    params.BackBufferHeight = static_cast<UINT>(request.height);
    params.BackBufferFormat = FullscreenFormat(request.colorBits, request.desktopFormat);
  } else {
    params.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    params.BackBufferWidth = static_cast<UINT>(request.clientWidth);
    params.BackBufferHeight = static_cast<UINT>(request.clientHeight);
    params.BackBufferFormat = request.desktopFormat;
  }
  return params;
}

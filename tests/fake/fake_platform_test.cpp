// The fake must behave as the platform does where tests of the program rely on it.
#include "tests/fake/fake_platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using ::testing::ElementsAre;

namespace {

// Exercises the fake from the side a test sees it: window calls, the message queue, chosen
// results, reference counts and pixel copies. The fixture's helpers build a window and a device
// through the ordinary user32 and Direct3D entry points, and the tests then compare return values,
// the messages the window procedure saw and the fake's own counters. Both this list and the fake
// are process-wide, so SetUp clears them before a test, and a test clears the list again where
// earlier messages would get in the way.
std::vector<UINT> received;

// Notes the message before acting on it, so nested messages appear after the one that caused them.
// WM_CLOSE posts a quit instead of reaching DefWindowProcA, which would destroy the window.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  received.push_back(message);
  if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

class FakePlatform : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::ResetFake();
    received.clear();
  }
  void TearDown() override { fake::ResetFake(); }

  // The class is registered with a null instance, which UnregisterClassA must be given again to
  // match it. With the default frame the outer 216 x 139 leaves a client area of 200 x 100: 216 -
  // 8 - 8 and 139 - 31 - 8.
  HWND MakeWindow(const char* name = "W") {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = name;
    EXPECT_NE(RegisterClassExA(&wc), 0);
    return CreateWindowExA(0, name, "t", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 216, 139,
                           nullptr, nullptr, nullptr, nullptr);
  }

  // The caller ends up with one reference on the device and one on the Direct3D object, and has to
  // release both for the live count to reach 0.
  IDirect3DDevice8* MakeDevice(HWND window, IDirect3D8** direct3d) {
    *direct3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.Windowed = TRUE;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // A windowed device takes the desktop's format only, so it is read from the configuration and
    // follows a test that changed the desktop first.
    pp.BackBufferFormat = fake::config().desktop.Format;
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ((*direct3d)->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                        &device),
              D3D_OK);
    return device;
  }
};

TEST_F(FakePlatform, ClassesRefuseDuplicatesUnknownNamesAndClassesWithWindows) {
  HWND window = MakeWindow("DX");
  WNDCLASSEXA again{};
  again.cbSize = sizeof again;
  again.lpfnWndProc = RecordingProc;
  again.lpszClassName = "DX";
  EXPECT_EQ(RegisterClassExA(&again), 0);
  EXPECT_FALSE(UnregisterClassA("nothing", nullptr));
  EXPECT_FALSE(UnregisterClassA("DX", nullptr));  // its window still lives
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_TRUE(UnregisterClassA("DX", nullptr));
  EXPECT_FALSE(fake::ClassRegistered("DX"));
}

TEST_F(FakePlatform, WindowCallsSendSizeAndActivationSynchronously) {
  HWND window = MakeWindow();
  EXPECT_THAT(received, ElementsAre(WM_CREATE, WM_SIZE));
  EXPECT_EQ(fake::Window(window).clientWidth, 200);
  EXPECT_EQ(fake::Window(window).clientHeight, 100);
  received.clear();
  ShowWindow(window, SW_SHOW);
  // The window was created hidden and inactive, so this first show sends all three. The size comes
  // last, after activation.
  EXPECT_THAT(received, ElementsAre(WM_SHOWWINDOW, WM_ACTIVATE, WM_SIZE));
  received.clear();
  DestroyWindow(window);
  EXPECT_THAT(received, ElementsAre(WM_ACTIVATE, WM_DESTROY));
}

TEST_F(FakePlatform, AltF4AndTheCloseCommandBecomeWmClose) {
  HWND window = MakeWindow();
  fake::SysKeyDown(VK_F4);
  MSG msg{};
  // The key was posted without a real handle; the fake fills in the newest live window as the
  // message is taken.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, window);
  received.clear();
  DispatchMessageA(&msg);
  // One dispatch gives three messages because DefWindowProcA sends each following one from inside
  // the previous.
  EXPECT_THAT(received, ElementsAre(WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE));
  // The quit is a flag rather than a queue entry, and taking it with PM_REMOVE clears it, so the
  // next call finds nothing.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(FakePlatform, IdleScriptRunsBeforeTheDrainAfterItsPass) {
  MakeWindow();
  std::vector<int> passes;
  fake::OnIdle([&](int pass) {
    passes.push_back(pass);
    if (pass == 2) fake::KeyDown('A');
  });
  MSG msg{};
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  // The second call ended pass 2, so this one first runs the script with 2, which queues the key,
  // and then finds that key in the same call. No third pass is counted.
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>('A'));
  EXPECT_THAT(passes, ElementsAre(1, 2));
}

TEST_F(FakePlatform, ChosenResultsApplyByNameAndOccurrence) {
  fake::Return("MessageBoxA", IDNO, 2);
  fake::AnswerMessageBoxes({IDCANCEL});
  // The first box takes the queued answer, the second the result chosen for occurrence 2, and the
  // third falls back to the default for MB_YESNO.
  EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "a", "b", MB_YESNO), IDYES);
  fake::Fail("Direct3DCreate8", 1);
  EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
  IDirect3D8* direct3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(direct3d, nullptr);
  direct3d->Release();
  EXPECT_EQ(fake::LiveObjects(), 0);
}

TEST_F(FakePlatform, ReferencesFollowComAndASecondReleaseIsAnError) {
  HWND window = MakeWindow();
  IDirect3D8* direct3d = nullptr;
  IDirect3DDevice8* device = MakeDevice(window, &direct3d);
  IDirect3DVertexBuffer8* buffer = nullptr;
  // 60 bytes hold five vertices of three floats, 12 bytes each, which is the stride passed below.
  ASSERT_EQ(device->CreateVertexBuffer(60, 0, D3DFVF_XYZ, D3DPOOL_DEFAULT, &buffer), D3D_OK);
  device->SetStreamSource(0, buffer, 12);
  EXPECT_EQ(buffer->Release(), 1u);  // the device still holds it while bound
  EXPECT_EQ(direct3d->Release(), 1u);  // the device holds its Direct3D object
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(fake::LiveObjects(), 0);
  EXPECT_TRUE(fake::Errors().empty());
  // The dead device stays in the arena until the reset, so this call is noted as an error instead
  // of touching freed memory.
  device->Release();
  ASSERT_EQ(fake::Errors().size(), 1u);
  EXPECT_THAT(fake::Errors()[0], ::testing::HasSubstr("Release on a released Device"));
}

TEST_F(FakePlatform, DefaultPoolTexturesRefuseLocksAndFillThroughUpdateTexture) {
  HWND window = MakeWindow();
  IDirect3D8* direct3d = nullptr;
  IDirect3DDevice8* device = MakeDevice(window, &direct3d);
  IDirect3DTexture8* staging = nullptr;
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging), D3D_OK);
  ASSERT_EQ(device->CreateTexture(4, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  // Asking for 0 levels gives the full chain: 4 x 2, 2 x 1 and 1 x 1.
  EXPECT_EQ(target->GetLevelCount(), 3u);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  ASSERT_EQ(staging->LockRect(1, &locked, nullptr, 0), D3D_OK);
  // Level 1 is 2 x 1 pixels at 4 bytes each, so a row is 8 bytes and the fill below covers the
  // whole level. Byte 7, checked after the copy, is its last.
  EXPECT_EQ(locked.Pitch, 8);
  std::memset(locked.pBits, 0xAB, 8);
  EXPECT_EQ(device->UpdateTexture(staging, target), D3DERR_INVALIDCALL);  // still locked
  staging->UnlockRect(1);
  EXPECT_EQ(device->UpdateTexture(target, staging), D3DERR_INVALIDCALL);  // wrong way round
  ASSERT_EQ(device->UpdateTexture(staging, target), D3D_OK);
  EXPECT_EQ(fake::TextureLevel(target, 1).bits[7], 0xAB);

  IDirect3DTexture8* rgb = nullptr;
  EXPECT_EQ(direct3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_R8G8B8),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_R8G8B8, D3DPOOL_DEFAULT, &rgb), D3DERR_INVALIDCALL);
  fake::config().caps.TextureCaps |= D3DPTEXTURECAPS_POW2;
  // Width 6 is not a power of two, so the capability set just above makes the call fail although
  // the format is accepted.
  EXPECT_EQ(device->CreateTexture(6, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rgb), D3DERR_INVALIDCALL);

  staging->Release();
  target->Release();
  device->Release();
  direct3d->Release();
  EXPECT_EQ(fake::LiveObjects(), 0);
  EXPECT_TRUE(fake::Errors().empty());
}

TEST_F(FakePlatform, FrontBufferFillsADesktopSizedImageSurfaceOnly) {
  // Set before the device is made, and small enough that an 8 x 4 surface matches the desktop
  // while the 4 x 4 one does not.
  fake::config().desktop = {8, 4, 60, D3DFMT_X8R8G8B8};
  HWND window = MakeWindow();
  IDirect3D8* direct3d = nullptr;
  IDirect3DDevice8* device = MakeDevice(window, &direct3d);
  IDirect3DSurface8* small = nullptr;
  IDirect3DSurface8* surface = nullptr;
  ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &small), D3D_OK);
  ASSERT_EQ(device->CreateImageSurface(8, 4, D3DFMT_A8R8G8B8, &surface), D3D_OK);
  EXPECT_EQ(device->GetFrontBuffer(small), D3DERR_INVALIDCALL);
  ASSERT_EQ(device->GetFrontBuffer(surface), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Rows are Pitch bytes apart, so the step is made on a byte pointer before the cast to pixels.
  const auto* row1 = reinterpret_cast<const uint32_t*>(static_cast<unsigned char*>(locked.pBits) + locked.Pitch);
  EXPECT_EQ(row1[3], D3DCOLOR_ARGB(0xFF, 3, 1, 4));
  surface->UnlockRect();
  small->Release();
  surface->Release();
  device->Release();
  direct3d->Release();
  EXPECT_EQ(fake::LiveObjects(), 0);
}

}  // namespace

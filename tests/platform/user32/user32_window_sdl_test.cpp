// Windows over SDL's offscreen driver (SDL_VIDEODRIVER=offscreen, set by CTest):
// what the procedure hears from inside the window calls, styles, sizes, handles.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/user32/sdl_versions.h"
#include "platform/user32/standin_window.h"
#include "platform/winapi/user32.h"
#include "tests/platform/user32/recording_window.h"

namespace {

class WindowTest : public ::testing::Test {
 protected:
  RecordingWindowClass windows;
};

std::vector<UINT> Codes(const std::vector<HeardMessage>& heard) {
  std::vector<UINT> codes;
  for (const HeardMessage& m : heard) codes.push_back(m.message);
  return codes;
}

TEST_F(WindowTest, CreationIsHiddenAndTellsTheClientSize) {
  HWND hwnd = windows.Create(CW_USEDEFAULT, CW_USEDEFAULT, 320, 200);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(Codes(windows.heard()), (std::vector<UINT>{WM_CREATE, WM_SIZE, WM_MOVE}));
  EXPECT_EQ(windows.Heard(WM_SIZE)[0].lParam, MAKELPARAM(320, 200));  // no frame offscreen

  SDL_Window* sdl = StandInSdlWindow(hwnd);
  ASSERT_NE(sdl, nullptr);
  const Uint32 flags = SDL_GetWindowFlags(sdl);
  EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
  EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
  EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
  EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE, 0);

  RECT client;
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 200);
}

TEST_F(WindowTest, BuildSequenceActivatesOnceAndPlacesTheClientArea) {
  HWND hwnd = windows.Create(CW_USEDEFAULT, CW_USEDEFAULT, 300, 200);
  ASSERT_NE(hwnd, nullptr);
  windows.Forget();
  ASSERT_TRUE(SetWindowPos(hwnd, HWND_NOTOPMOST, 20, 30, 300, 200, SWP_SHOWWINDOW));
  EXPECT_EQ(Codes(windows.heard()), (std::vector<UINT>{WM_SHOWWINDOW, WM_MOVE, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(windows.Heard(WM_ACTIVATE)[0].wParam, static_cast<WPARAM>(WA_ACTIVE));
  // SDL 3's offscreen driver places no window (it stays where SDL centred it): the
  // program must hear where the window is, wherever that is.
  const bool placeable = !user32sdl::SdlIsCompatOverSdl3();
  int x = 0, y = 0;
  SDL_GetWindowPosition(StandInSdlWindow(hwnd), &x, &y);
  if (placeable) {
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
  }
  EXPECT_EQ(windows.Heard(WM_MOVE)[0].lParam, MAKELPARAM(x, y));

  windows.Forget();
  EXPECT_TRUE(ShowWindow(hwnd, SW_SHOW));  // it was visible already
  EXPECT_TRUE(SetForegroundWindow(hwnd));
  EXPECT_EQ(SetFocus(hwnd), hwnd);
  EXPECT_TRUE(windows.heard().empty());  // already active: nothing more to say
  EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_VISIBLE, 0);
}

TEST_F(WindowTest, ShowWindowOnAHiddenWindowShowsAndActivates) {
  HWND hwnd = windows.Create(0, 0, 100, 100);
  windows.Forget();
  EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW));
  EXPECT_EQ(Codes(windows.heard()), (std::vector<UINT>{WM_SHOWWINDOW, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_FALSE(SDL_GetWindowFlags(StandInSdlWindow(hwnd)) & SDL_WINDOW_HIDDEN);
}

TEST_F(WindowTest, ResizingTellsTheNewClientSize) {
  HWND hwnd = windows.Create(0, 0, 100, 100);
  windows.Forget();
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 0, 0, 250, 150, SWP_NOMOVE | SWP_NOZORDER));
  ASSERT_EQ(windows.Heard(WM_SIZE).size(), 1u);
  EXPECT_EQ(windows.Heard(WM_SIZE)[0].lParam, MAKELPARAM(250, 150));
  EXPECT_TRUE(windows.Heard(WM_ACTIVATE).empty());
}

TEST_F(WindowTest, MinimiseAndRestoreReachTheProcedure) {
  HWND hwnd = windows.Create(0, 0, 200, 100);
  ShowWindow(hwnd, SW_SHOW);
  windows.Forget();
  ShowWindow(hwnd, SW_MINIMIZE);
  ASSERT_EQ(windows.Heard(WM_SIZE).size(), 1u);
  EXPECT_EQ(windows.Heard(WM_SIZE)[0].wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
  EXPECT_EQ(windows.Heard(WM_SIZE)[0].lParam, 0);
  ASSERT_FALSE(windows.Heard(WM_ACTIVATE).empty());
  EXPECT_NE(HIWORD(windows.Heard(WM_ACTIVATE).back().wParam), 0);
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 0);
  EXPECT_NE(GetWindowLongA(hwnd, GWL_STYLE) & WS_MINIMIZE, 0);

  windows.Forget();
  ShowWindow(hwnd, SW_RESTORE);
  ASSERT_EQ(windows.Heard(WM_SIZE).size(), 1u);
  EXPECT_EQ(windows.Heard(WM_SIZE)[0].lParam, MAKELPARAM(200, 100));
  ASSERT_FALSE(windows.Heard(WM_ACTIVATE).empty());
  EXPECT_EQ(HIWORD(windows.Heard(WM_ACTIVATE).back().wParam), 0);
}

TEST_F(WindowTest, StyleReadsBackAsSet) {
  HWND hwnd = windows.Create(0, 0, 100, 100);
  const LONG previous = SetWindowLongA(hwnd, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_SYSMENU);
  EXPECT_EQ(static_cast<DWORD>(previous), static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)),
            static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_SYSMENU));
  // Setting WS_VISIBLE this way shows nothing yet, as on Windows.
  EXPECT_TRUE(SDL_GetWindowFlags(StandInSdlWindow(hwnd)) & SDL_WINDOW_HIDDEN);
}

TEST_F(WindowTest, DeviceFullScreenReportsTheModeSizeUntilItLeaves) {
  HWND hwnd = windows.Create(CW_USEDEFAULT, CW_USEDEFAULT, 300, 200);
  SDL_Rect screen;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0);
  windows.Forget();

  StandInEnterDeviceFullscreen(hwnd, 640, 480);
  ASSERT_EQ(windows.Heard(WM_SIZE).size(), 1u);
  EXPECT_EQ(windows.Heard(WM_SIZE)[0].lParam, MAKELPARAM(640, 480));
  RECT client;
  GetClientRect(hwnd, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  SDL_Window* sdl = StandInSdlWindow(hwnd);
  int x = -1, y = -1, width = 0, height = 0;
  SDL_GetWindowPosition(sdl, &x, &y);
  SDL_GetWindowSize(sdl, &width, &height);
  EXPECT_EQ(x, screen.x);
  EXPECT_EQ(y, screen.y);
  EXPECT_EQ(width, screen.w);
  EXPECT_EQ(height, screen.h);

  windows.Forget();
  StandInLeaveDeviceFullscreen(hwnd);
  ASSERT_EQ(windows.Heard(WM_SIZE).size(), 1u);
  EXPECT_EQ(windows.Heard(WM_SIZE)[0].lParam, MAKELPARAM(300, 200));
  SDL_GetWindowSize(sdl, &width, &height);
  EXPECT_EQ(width, 300);
}

TEST_F(WindowTest, DestroyingDeactivatesThenEndsTheHandle) {
  HWND hwnd = windows.Create(0, 0, 100, 100);
  ShowWindow(hwnd, SW_SHOW);
  windows.Forget();
  EXPECT_FALSE(UnregisterClassA(RecordingWindowClass::kName, StandInModuleInstance()));  // still in use
  ASSERT_TRUE(DestroyWindow(hwnd));
  EXPECT_EQ(Codes(windows.heard()), (std::vector<UINT>{WM_SHOWWINDOW, WM_KILLFOCUS, WM_ACTIVATE, WM_DESTROY}));
  EXPECT_EQ(windows.Heard(WM_ACTIVATE)[0].wParam, static_cast<WPARAM>(WA_INACTIVE));
  RECT rect;
  EXPECT_FALSE(GetClientRect(hwnd, &rect));
  EXPECT_EQ(StandInSdlWindow(hwnd), nullptr);
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_FALSE(PostMessageA(hwnd, WM_NULL, 0, 0));
}

TEST_F(WindowTest, WindowDestroyedByItsProcedureMidCallHearsNothingMore) {
  // ShowWindow goes on after the procedure returns; whatever it had still to say
  // (activation, focus) must not reach the dead window. A deactivation is owed
  // only where the procedure had heard its activation, however soon the display
  // (SDL's offscreen driver gives a shown window the keyboard in 2.32, not in 2.26)
  // reports the focus.
  struct Case {
    const char* name;
    UINT destroyOn;
    std::vector<UINT> heard;
  };
  const Case cases[] = {
      {"while shown", WM_SHOWWINDOW, {WM_SHOWWINDOW, WM_SHOWWINDOW, WM_DESTROY}},
      {"while activated",
       WM_ACTIVATE,
       {WM_SHOWWINDOW, WM_ACTIVATE, WM_SHOWWINDOW, WM_KILLFOCUS, WM_ACTIVATE, WM_DESTROY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND hwnd = windows.Create(0, 0, 100, 100);
    const UINT destroyOn = c.destroyOn;
    windows.Answer([destroyOn](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (message == destroyOn && LOWORD(wParam) != 0) DestroyWindow(w);
      return DefWindowProcA(w, message, wParam, lParam);
    });
    windows.Forget();
    ShowWindow(hwnd, SW_SHOW);
    EXPECT_EQ(Codes(windows.heard()), c.heard);
    EXPECT_EQ(StandInSdlWindow(hwnd), nullptr);
    EXPECT_FALSE(SetWindowPos(hwnd, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
    PumpFor(50);  // nor anything the display still had queued for it
    EXPECT_EQ(Codes(windows.heard()), c.heard);
    windows.Answer([](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      return DefWindowProcA(w, message, wParam, lParam);
    });
  }
}

TEST_F(WindowTest, RefusedCreationAndUnknownClassesGiveNoWindow) {
  windows.Answer([](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    return message == WM_CREATE ? -1 : DefWindowProcA(hwnd, message, wParam, lParam);
  });
  EXPECT_EQ(windows.Create(0, 0, 100, 100), nullptr);
  EXPECT_FALSE(windows.Heard(WM_DESTROY).empty());
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                            StandInModuleInstance(), nullptr),
            nullptr);
  EXPECT_EQ(StandInSdlWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x42))), nullptr);
}

}  // namespace

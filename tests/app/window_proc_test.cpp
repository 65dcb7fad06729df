// WindowProc: the KeyState table, the active flag, the projection on resize and
// what reaches DefWindowProcA.
#include "app/window_proc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/shell.h"
#include "tests/fake/program_fixture.h"

namespace {

class WindowProcTest : public fake::ProgramTest {
 protected:
  static LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam = 0) {
    return WindowProc(AppState.window, message, wParam, lParam);
  }
  static int DefaultCalls() { return fake::CountOf("DefWindowProcA"); }
  static std::vector<fake::Call> Projections() {
    std::vector<fake::Call> found;
    for (const auto& call : fake::CallsNamed("SetTransform")) {
      if (call.arg(0) == D3DTS_PROJECTION) found.push_back(call);
    }
    return found;
  }
};

struct KeyCase {
  UINT message;
  WPARAM wParam;
  int entry;
  unsigned char before;
  unsigned char after;
};

TEST_F(WindowProcTest, KeysAndButtonsSetAndClearTheirEntriesWithoutDefaultProcessing) {
  const KeyCase cases[] = {
      {WM_KEYDOWN, 'A', 'A', 0, 1},         {WM_KEYUP, 'A', 'A', 1, 0},
      {WM_KEYDOWN, VK_F4, VK_F4, 0, 1},     {WM_KEYDOWN, 255, 255, 0, 1},
      {WM_LBUTTONDOWN, 0, VK_LBUTTON, 0, 1}, {WM_LBUTTONUP, 0, VK_LBUTTON, 1, 0},
      {WM_RBUTTONDOWN, 0, VK_RBUTTON, 0, 1}, {WM_RBUTTONUP, 0, VK_RBUTTON, 1, 0},
      {WM_KEYUP, VK_F13, VK_F13, 1, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.entry);
    AppState.keys[c.entry] = c.before;
    EXPECT_EQ(Send(c.message, c.wParam), 0);
    EXPECT_EQ(AppState.keys[c.entry], c.after);
  }
  EXPECT_EQ(DefaultCalls(), 0);
}

TEST_F(WindowProcTest, KeyCodesBeyondTheTableChangeNothing) {
  Send(WM_KEYDOWN, 256 + 'A');
  Send(WM_KEYDOWN, static_cast<WPARAM>(-1));
  for (int entry = 0; entry < 256; ++entry) EXPECT_EQ(AppState.keys[entry], 0) << entry;
}

TEST_F(WindowProcTest, WheelNotchesSetTheirEntriesOnlyForExactlyOneNotch) {
  struct WheelCase {
    int delta;
    int notches;
    bool away;
    bool towards;
  };
  const WheelCase cases[] = {{120, 1, true, false}, {239, 1, true, false},   {-120, -1, false, true},
                             {-239, -1, false, true}, {119, 0, false, false}, {-119, 0, false, false},
                             {240, 2, false, false},  {-360, -3, false, false}, {0, 0, false, false}};
  for (const WheelCase& c : cases) {
    SCOPED_TRACE(c.delta);
    const WPARAM wParam = MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(c.delta)));
    EXPECT_EQ(WheelNotches(wParam), c.notches);
    AppState.keys[VK_F13] = AppState.keys[VK_F14] = 0;
    const int before = DefaultCalls();
    Send(WM_MOUSEWHEEL, wParam);
    EXPECT_EQ(AppState.keys[VK_F13], c.away ? 1 : 0);
    EXPECT_EQ(AppState.keys[VK_F14], c.towards ? 1 : 0);
    EXPECT_EQ(DefaultCalls(), before + 1);
  }
  // Once set, a wheel entry stays until a key-up of its code.
  AppState.keys[VK_F13] = 1;
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(-120))));
  Send(WM_KEYUP, VK_F14);
  EXPECT_EQ(AppState.keys[VK_F13], 1);
  EXPECT_EQ(AppState.keys[VK_F14], 0);
}

TEST_F(WindowProcTest, ScreenSaverAndMonitorPowerAreRefusedAndOtherCommandsGoToTheDefault) {
  const WPARAM refused[] = {SC_SCREENSAVE, SC_MONITORPOWER};
  for (WPARAM command : refused) {
    EXPECT_TRUE(IsRefusedSysCommand(command));
    EXPECT_EQ(Send(WM_SYSCOMMAND, command), 0);
  }
  EXPECT_EQ(DefaultCalls(), 0);
  // The whole wParam is compared.
  const WPARAM passed[] = {SC_SCREENSAVE | 1, SC_MONITORPOWER | 2, SC_MINIMIZE};
  for (WPARAM command : passed) EXPECT_FALSE(IsRefusedSysCommand(command));
  Send(WM_SYSCOMMAND, SC_MONITORPOWER | 2);
  EXPECT_EQ(DefaultCalls(), 1);
}

TEST_F(WindowProcTest, ActivationFollowsTheMinimisedFlagOnly) {
  Send(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1));
  EXPECT_EQ(AppState.active, 0);
  Send(WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0));
  EXPECT_EQ(AppState.active, 1);
  EXPECT_EQ(DefaultCalls(), 0);
}

TEST_F(WindowProcTest, CloseAndTheCloseCommandPostQuitWithoutDestroyingTheWindow) {
  AppState.instance = Instance();
  ASSERT_EQ(CreateWindowAndDevice("Velmorin", 800, 600, 16, false), 1);
  fake::ClearCalls();
  EXPECT_EQ(Send(WM_CLOSE, 0), 0);
  Send(WM_SYSCOMMAND, SC_CLOSE);  // through DefWindowProcA, which sends WM_CLOSE
  const auto quits = fake::CallsNamed("PostQuitMessage");
  ASSERT_EQ(quits.size(), 2u);
  EXPECT_EQ(quits[0].arg(0), 0);
  EXPECT_EQ(fake::CountOf("DestroyWindow"), 0);
  EXPECT_EQ(fake::CallsNamed("DefWindowProcA").size(), 1u);  // the command, never WM_CLOSE
}

TEST_F(WindowProcTest, SizeReachesTheProjectionOnlyWhileASceneExists) {
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
  EXPECT_EQ(Projections().size(), 0u);

  AppState.instance = Instance();
  ASSERT_EQ(CreateWindowAndDevice("Velmorin", 800, 600, 16, false), 1);
  fake::ClearCalls();
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1280, 720));
  Send(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
  Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1280, 1024));
  const auto projections = Projections();
  ASSERT_EQ(projections.size(), 3u);
  EXPECT_NEAR(projections[0].matrix._11, 1.3579950f, 1e-6);
  EXPECT_TRUE(std::isnan(projections[1].matrix._11));
  EXPECT_NEAR(projections[2].matrix._11, 1.9313706f, 1e-6);
  EXPECT_EQ(DefaultCalls(), 0);
}

}  // namespace

// Every platform call the program makes that can fail, failed one at a time, in a whole
// run on the fake: start, a frame, a capture, the F4 rebuild, the end. A clean run
// first finds each call's place; the table says what the user must see then.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/shell.h"
#include "tests/fake/program_fixture.h"

namespace {

enum class Phase { Build, Frame, Capture, Teardown };

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::Build: return "build";
    case Phase::Frame: return "frame";
    case Phase::Capture: return "capture";
    case Phase::Teardown: return "teardown";
  }
  return "?";
}

// The texture box, which comes from the Scene rather than the shell's table.
constexpr int kTextureBox = 9;

// What a failure leaves that the program cannot take back: the platform refused it.
enum Leftover { kNothing = 0, kWindow = 1, kClass = 2 };

struct Outcome {
  std::vector<int> boxes;  // message numbers, kTextureBox for the texture's
  int leftovers = kNothing;
  bool screenshot = false;  // capture only: a file was written anyway
};

// Calls whose result says nothing about failure: counts, callbacks, the queue.
const std::set<std::string> kNotFailable = {"Release",          "AddRef",           "ShowCursor",     "WindowProc",
                                            "TranslateMessage", "DispatchMessageA", "DefWindowProcA", "PostQuitMessage",
                                            "PeekMessageA",     "QueryInterface",   "GetLevelCount"};

const Outcome kSilent{};

// A build's failures, wherever the build runs (start or F4). A call the table does not
// name fails the test: a new call needs a decision here.
const std::map<std::string, Outcome> kBuildOutcomes = {
    {"Direct3DCreate8", {{kMessageNoDirect3D}}},
    {"LoadCursorA", kSilent},
    {"LoadIconA", kSilent},
    // The teardown's unregister of a class never registered fails before message 2.
    {"RegisterClassExA", {{kMessageUnregisterClass, kMessageRegisterClass}}},
    {"SetRect", kSilent},
    {"AdjustWindowRect", kSilent},
    {"CreateWindowExA", {{kMessageCreateWindow}}},
    {"SetWindowLongA", kSilent},
    {"GetAdapterDisplayMode", {{kMessageDisplayMode}}},
    {"GetClientRect", kSilent},
    {"CreateDevice", kSilent},  // the software retry succeeds; both failing is its own case
    {"SetWindowPos", kSilent},
    {"SetRenderState", kSilent},
    {"ShowWindow", kSilent},
    {"SetForegroundWindow", kSilent},
    {"SetFocus", kSilent},
    {"SetTransform", kSilent},
    {"CreateVertexBuffer", {{kMessageScene}}},
    {"Lock", {{kMessageScene}}},
    {"Unlock", kSilent},
    {"SetTextureStageState", kSilent},
    // The texture loader's device calls: any of them failing loses the texture.
    {"GetDeviceCaps", {{kTextureBox, kMessageScene}}},
    {"GetDirect3D", {{kTextureBox, kMessageScene}}},
    {"GetDisplayMode", {{kTextureBox, kMessageScene}}},
    {"CheckDeviceFormat", kSilent},  // the next format nearest to the one asked serves
    {"CreateTexture", {{kTextureBox, kMessageScene}}},
    {"GetLevelDesc", {{kTextureBox, kMessageScene}}},
    {"LockRect", {{kTextureBox, kMessageScene}}},
    {"UnlockRect", {{kTextureBox, kMessageScene}}},
    {"UpdateTexture", {{kTextureBox, kMessageScene}}},
};

// Nothing in a frame is examined: it goes on, and so does the program.
const std::set<std::string> kFrameCalls = {"Clear",      "BeginScene",      "SetRenderState",  "SetTransform",
                                           "SetTexture", "SetStreamSource", "SetVertexShader", "DrawPrimitive",
                                           "EndScene",   "Present"};

// The capture is silent; only an unlock that failed after the pixels were read lets
// the file through, since the bytes were already copied.
const std::map<std::string, Outcome> kCaptureOutcomes = {
    {"GetDisplayMode", kSilent}, {"CreateImageSurface", kSilent}, {"GetFrontBuffer", kSilent},
    {"GetDesc", kSilent},        {"LockRect", kSilent},           {"UnlockRect", {{}, kNothing, true}},
};

// A window the system keeps also keeps its class; the rebuild that follows then finds
// "DX" taken (with the instance cleared after message 8) and ends the program.
const std::map<std::string, Outcome> kTeardownOutcomes = {
    {"DestroyWindow", {{kMessageDestroyWindow, kMessageUnregisterClass}, kWindow | kClass}},
    {"UnregisterClassA", {{kMessageUnregisterClass}, kClass}},
};
const std::map<std::string, Outcome> kRebuildTeardownOutcomes = {
    {"DestroyWindow",
     {{kMessageDestroyWindow, kMessageUnregisterClass, kMessageUnregisterClass, kMessageRegisterClass},
      kWindow | kClass}},
    {"UnregisterClassA", {{kMessageUnregisterClass, kMessageUnregisterClass, kMessageRegisterClass}, kClass}},
};

// One place in the clean run: the nth call of that name, and where it stands.
struct Injection {
  std::string name;
  int occurrence;
  Phase phase;
  bool inRebuild;  // the build or teardown of the F4 switch, not of the start or end
  int count = 1;   // consecutive calls of that name to fail
};

std::string Describe(const Injection& injection) {
  return injection.name + " #" + std::to_string(injection.occurrence) + (injection.count > 1 ? " (twice)" : "") +
         " in the " + (injection.inRebuild ? "F4 " : "") + PhaseName(injection.phase);
}

class FaultInjection : public fake::ProgramTest, public ::testing::WithParamInterface<bool> {
 protected:
  bool StartsFullScreen() const { return GetParam(); }

  // The session: a frame, a frame with F12 held, a frame with F4 (the rebuild), one
  // more frame, then Esc. Returns the exit code; marks[p] is the log size at pass p.
  int RunSession(std::map<int, size_t>* marks = nullptr) {
    WriteSettings(StartsFullScreen() ? "fullscreen=y\n" : "fullscreen=n\n");
    fake::OnIdle([marks](int pass) {
      if (marks) (*marks)[pass] = fake::Calls().size();
      if (pass == 1) fake::KeyDown(VK_F12);
      if (pass == 2) fake::KeyUp(VK_F12), fake::KeyDown(VK_F4);
      if (pass == 3) fake::KeyDown(VK_ESCAPE);
    });
    return WinMain(Instance(), nullptr, nullptr, SW_SHOWDEFAULT);
  }

  // Back to a fresh fake and a working directory holding only data/.
  void Restart() {
    delete AppState.scene;
    AppState.scene = nullptr;
    fake::Reset();
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (entry.path().filename() != "data") std::filesystem::remove_all(entry.path());
    }
  }

  // Every failable call of the clean run, in order, with its phase.
  std::vector<Injection> FindInjections() {
    std::map<int, size_t> marks;
    EXPECT_EQ(RunSession(&marks), kExitNormal);
    const std::vector<fake::Call> log = fake::Calls();
    EXPECT_EQ(marks.size(), 3u) << "the session did not reach its third pass";

    auto firstAfter = [&](size_t from, const std::string& name) {
      for (size_t i = from; i < log.size(); ++i) {
        if (log[i].name == name) return i;
      }
      return log.size();
    };
    auto lastBefore = [&](size_t to, const std::string& name) {
      for (size_t i = to; i-- > 0;) {
        if (log[i].name == name) return i;
      }
      return size_t(0);
    };
    const size_t firstFrame = firstAfter(0, "Clear");
    const size_t captureStart = lastBefore(marks[2], "DrawPrimitive") + 1;
    const size_t captureEnd = lastBefore(marks[2], "EndScene");
    const size_t rebuildStart = lastBefore(marks[3], "Present") + 1;
    const size_t rebuildBuild = firstAfter(rebuildStart, "Direct3DCreate8");
    const size_t endStart = lastBefore(log.size(), "Present") + 1;

    std::vector<Injection> injections;
    std::map<std::string, int> seen;              // calls of each name so far
    std::set<std::pair<std::string, int>> taken;  // (name, segment): its first call only
    for (size_t i = 0; i < log.size(); ++i) {
      const std::string& name = log[i].name;
      const int occurrence = ++seen[name];
      if (kNotFailable.count(name)) continue;
      Phase phase;
      bool inRebuild = false;
      int segment;
      if (i < firstFrame) {
        phase = Phase::Build, segment = 0;
      } else if (i < marks[1]) {
        phase = Phase::Frame, segment = 1;
      } else if (i >= captureStart && i < captureEnd) {
        phase = Phase::Capture, segment = 2;
      } else if (i >= rebuildStart && i < rebuildBuild) {
        phase = Phase::Teardown, inRebuild = true, segment = 3;
      } else if (i >= rebuildBuild && i < marks[3]) {
        phase = Phase::Build, inRebuild = true, segment = 4;
      } else if (i >= endStart) {
        phase = Phase::Teardown, segment = 5;
      } else {
        continue;  // later frames: the first one stands for them
      }
      if (!taken.insert({name, segment}).second) continue;
      injections.push_back({name, occurrence, phase, inRebuild});
      if (name == "CreateDevice") injections.push_back({name, occurrence, phase, inRebuild, 2});
    }
    return injections;
  }

  // The nth call of the name came back as a failure: a user32 call with 0 or null, a
  // COM method with a failing HRESULT.
  static bool FailureTookEffect(const Injection& injection) {
    int seen = 0;
    for (const fake::Call& call : fake::Calls()) {
      if (call.name != injection.name || ++seen != injection.occurrence) continue;
      return call.kind == fake::Kind::None ? call.result == 0 : call.result < 0;
    }
    return true;  // never reached: an earlier failure ended the run, which is checked below
  }

  // What the table expects, or null when it has no row for the call.
  static const Outcome* Expected(const Injection& injection) {
    static const Outcome kBothDevices{{kMessageCreateDevice}};
    const std::map<std::string, Outcome>* table = nullptr;
    switch (injection.phase) {
      case Phase::Build:
        if (injection.count == 2) return &kBothDevices;
        table = &kBuildOutcomes;
        break;
      case Phase::Frame: return kFrameCalls.count(injection.name) ? &kSilent : nullptr;
      case Phase::Capture: table = &kCaptureOutcomes; break;
      case Phase::Teardown: table = injection.inRebuild ? &kRebuildTeardownOutcomes : &kTeardownOutcomes; break;
    }
    const auto row = table->find(injection.name);
    return row == table->end() ? nullptr : &row->second;
  }

  // A build's failure ends the program with 1; the boxes say whether it failed.
  static int ExpectedExit(const Outcome& outcome) {
    for (int box : outcome.boxes) {
      if (box != kMessageDestroyWindow && box != kMessageUnregisterClass) return kExitBuildFailed;
    }
    return kExitNormal;
  }

  static void ExpectBoxes(const std::vector<int>& expected) {
    const std::vector<fake::MessageBoxCall> boxes = fake::MessageBoxes();
    ASSERT_EQ(boxes.size(), expected.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (expected[i] == kTextureBox) {
        EXPECT_EQ(boxes[i].text, "Textura Nenajdena");
        EXPECT_EQ(boxes[i].caption, "Error");
        continue;
      }
      const ShellText text = ShellMessage(static_cast<ShellMessageId>(expected[i]), true);
      EXPECT_EQ(boxes[i].text, text.text) << "box " << i;
      EXPECT_EQ(boxes[i].owner, nullptr) << "box " << i;
    }
  }
};

TEST_P(FaultInjection, EveryFailingCallGivesItsMessageOrNoneAndLeavesNothingBehind) {
  const std::vector<Injection> injections = FindInjections();
  ASSERT_GT(injections.size(), 30u);
  EXPECT_THAT(fake::MessageBoxes(), ::testing::IsEmpty());

  std::set<std::string> ineffective;  // failures the fake did not carry out
  for (const Injection& injection : injections) {
    SCOPED_TRACE(Describe(injection));
    const Outcome* expected = Expected(injection);
    if (!expected) {
      ADD_FAILURE() << "no row says what a failure of this call should do";
      continue;
    }
    Restart();
    for (int k = 0; k < injection.count; ++k) fake::Fail(injection.name, injection.occurrence + k);
    const int exitCode = RunSession();
    if (!FailureTookEffect(injection)) {
      ineffective.insert(injection.name);
      continue;
    }

    EXPECT_EQ(exitCode, ExpectedExit(*expected));
    ExpectBoxes(expected->boxes);
    EXPECT_EQ(fake::LiveObjects(), 0) << "a COM object was leaked";
    EXPECT_THAT(fake::Errors(), ::testing::IsEmpty());  // double releases, calls on dead objects, hangs
    EXPECT_EQ(fake::ShowCursorCount(), 0);
    EXPECT_EQ(AppState.scene, nullptr);
    EXPECT_EQ(AppState.device, nullptr);
    EXPECT_EQ(AppState.direct3d, nullptr);
    EXPECT_EQ(fake::LiveWindows(), (expected->leftovers & kWindow) ? 1 : 0);
    EXPECT_EQ(fake::ClassRegistered(kWindowClassName), (expected->leftovers & kClass) != 0);
    if (injection.phase == Phase::Capture) {
      EXPECT_EQ(std::filesystem::exists("screen000.bmp"), expected->screenshot);
    }
  }
  EXPECT_THAT(ineffective, ::testing::IsEmpty()) << "the fake did not fail these calls";
}

INSTANTIATE_TEST_SUITE_P(StartModes, FaultInjection, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FullScreenFirst" : "WindowedFirst"; });

}  // namespace

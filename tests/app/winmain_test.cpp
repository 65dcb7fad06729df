// Whole runs of WinMain on the fake, driven by scripts at idle passes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "app/shell.h"
#include "scene/scene_math.h"
#include "tests/fake/program_fixture.h"

using ::testing::ElementsAre;

namespace {

class Run : public fake::ProgramTest {
 protected:
  void SetUp() override {
    fake::ProgramTest::SetUp();
    WriteSettings("fullscreen=n\n");
  }
  int RunProgram() { return WinMain(Instance(), nullptr, nullptr, SW_SHOWDEFAULT); }

  // Each pass's script, by pass number; the last one given presses Esc after it.
  void Script(std::map<int, std::function<void()>> steps) {
    steps_ = std::move(steps);
    fake::OnIdle([this](int pass) {
      presentsAtPass_[pass] = fake::CountOf("Present");
      auto step = steps_.find(pass);
      if (step != steps_.end()) step->second();
    });
  }
  static std::vector<D3DPRESENT_PARAMETERS> Builds() {
    std::vector<D3DPRESENT_PARAMETERS> builds;
    for (const auto& call : fake::CallsNamed("CreateDevice")) builds.push_back(call.params);
    return builds;
  }
  static void ExpectAllReleased() {
    EXPECT_EQ(fake::LiveObjects(), 0);
    EXPECT_EQ(fake::LiveWindows(), 0);
    EXPECT_FALSE(fake::ClassRegistered("DX"));
    EXPECT_THAT(fake::Errors(), ElementsAre());
    EXPECT_EQ(fake::ShowCursorCount(), 0);
  }

  std::map<int, std::function<void()>> steps_;
  std::map<int, int> presentsAtPass_;
};

struct QuestionCase {
  const char* name;
  bool hasFile;
  const char* file;
  int answer;
  const char* text;
  const char* caption;
  BOOL windowed;  // the first build's mode
};

const QuestionCase kQuestions[] = {
    {"NoFileYes", false, "", IDYES, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?", FALSE},
    {"NoFileNo", false, "", IDNO, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?", TRUE},
    {"SlovakNo", true, "language=1\nfullscreen=m\n", IDNO, "Cela obrazovka?",
     "Nastavenie obrazovky (pocas behu pomocou F4)", TRUE},
    {"SlovakYesOverWindowed", true, "language=1\nfullscreen=n\nfullscreen=m\n", IDYES, "Cela obrazovka?",
     "Nastavenie obrazovky (pocas behu pomocou F4)", FALSE},
    // Any other answer (a box that could not be shown returns 0) keeps the preset mode.
    {"FailedBoxKeepsWindowed", true, "fullscreen=n\nfullscreen=m\n", 0, "Would You Like To Run In Fullscreen Mode?",
     "Start FullScreen?", TRUE},
    {"CancelKeepsFullScreen", true, "fullscreen=m\n", IDCANCEL, "Would You Like To Run In Fullscreen Mode?",
     "Start FullScreen?", FALSE},
};

class Question : public Run, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(Question, AsksInTheSettingsLanguageAndTheAnswerDecidesTheMode) {
  const QuestionCase& c = GetParam();
  if (c.hasFile) {
    WriteSettings(c.file);
  } else {
    std::filesystem::remove("data/init.txt");
  }
  fake::AnswerMessageBoxes({c.answer});
  Script({{1, [] { fake::KeyDown(VK_ESCAPE); }}});
  EXPECT_EQ(RunProgram(), 0);
  const auto boxes = fake::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].text, c.text);
  EXPECT_EQ(boxes[0].caption, c.caption);
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_YESNO));
  ASSERT_EQ(Builds().size(), 1u);
  EXPECT_EQ(Builds()[0].Windowed, c.windowed);
  ExpectAllReleased();
}

INSTANTIATE_TEST_SUITE_P(Answers, Question, ::testing::ValuesIn(kQuestions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Run, NoQuestionWhenTheSettingsChooseTheMode) {
  Script({{1, [] { fake::KeyDown(VK_ESCAPE); }}});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(fake::CountOf("MessageBoxA"), 0);
  EXPECT_EQ(AppState.instance, Instance());
}

TEST_F(Run, F4TwiceReturnsToTheFirstModeAtTheSettingsSizeWithTheCursorBalanced) {
  int cursorInFullScreen = 0;
  Script({{1,
           [] {
             // The user resized the window: F4 still rebuilds at the settings' size.
             SetWindowPos(AppState.window, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
             fake::KeyDown(VK_F4);
           }},
          {2,
           [&] {
             cursorInFullScreen = fake::ShowCursorCount();
             fake::KeyDown(VK_F4);
           }},
          {3, [] { fake::KeyDown(VK_ESCAPE); }}});
  EXPECT_EQ(RunProgram(), 0);
  const auto builds = Builds();
  ASSERT_EQ(builds.size(), 3u);
  EXPECT_THAT((std::vector<BOOL>{builds[0].Windowed, builds[1].Windowed, builds[2].Windowed}),
              ElementsAre(TRUE, FALSE, TRUE));
  for (const auto& build : builds) {
    EXPECT_EQ(build.BackBufferWidth, 800u);
    EXPECT_EQ(build.BackBufferHeight, 600u);
  }
  EXPECT_EQ(cursorInFullScreen, -1);
  ExpectAllReleased();
}

TEST_F(Run, TheTurnContinuesAcrossRebuildsOneStepPerFrame) {
  Script({{2, [] { fake::KeyDown(VK_F4); }}, {4, [] { fake::KeyDown(VK_ESCAPE); }}});
  EXPECT_EQ(RunProgram(), 0);
  std::vector<D3DMATRIX> worlds;
  for (const auto& call : fake::CallsNamed("SetTransform")) {
    if (call.arg(0) == D3DTS_WORLD && call.matrix._11 != 1.0f) worlds.push_back(call.matrix);
  }
  ASSERT_EQ(worlds.size(), 5u);  // passes 1 to 5 each drew one frame
  float x = 0.0f, y = 0.0f;
  for (const D3DMATRIX& world : worlds) {
    x += 0.2f;
    y += 0.3f;
    const D3DMATRIX expected = WorldMatrix(x, y);
    EXPECT_EQ(0, std::memcmp(&world, &expected, sizeof world));
  }
  EXPECT_EQ(Scene::angleX, x);
}

TEST_F(Run, EscAndF4AtOnePassSwitchFirstThenEnd) {
  Script({{1, [] {
             fake::KeyDown(VK_F4);
             fake::KeyDown(VK_ESCAPE);
           }}});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(Builds().size(), 2u);
  EXPECT_EQ(fake::CountOf("Present"), 2);  // pass 2 drew, then switched, then ended
  ExpectAllReleased();
}

TEST_F(Run, AKeyDownAndUpWithinOneDrainIsNeverSeen) {
  Script({{1, [] {
             fake::Press(VK_F4);
             fake::Press(VK_ESCAPE);
           }},
          {2, [] { fake::KeyDown(VK_ESCAPE); }}});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(Builds().size(), 1u);
  EXPECT_EQ(fake::IdlePasses(), 3);
}

TEST_F(Run, MinimisedWindowsStopDrawingAndInactiveOnesKeepDrawing) {
  Script({{1, [] { fake::Activate(WA_INACTIVE); }},
          {2,
           [] {
             fake::Size(0, 0, SIZE_MINIMIZED);
             fake::Activate(WA_INACTIVE, true);
           }},
          {4, [] { fake::Activate(WA_ACTIVE); }},
          {5, [] { fake::KeyDown(VK_ESCAPE); }}});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(presentsAtPass_[1], 1);
  EXPECT_EQ(presentsAtPass_[2], 2);  // inactive, not minimised
  EXPECT_EQ(presentsAtPass_[3], 2);
  EXPECT_EQ(presentsAtPass_[4], 2);
  EXPECT_EQ(presentsAtPass_[5], 3);
  EXPECT_EQ(fake::CountOf("Present"), 4);
}

struct ExitCase {
  const char* name;
  std::function<void()> end;
};

TEST_F(Run, EndsWithZeroAfterEscCloseAndAltF4) {
  const ExitCase cases[] = {
      {"Esc", [] { fake::KeyDown(VK_ESCAPE); }},
      {"EscAfterAMessageWithAWParam", [] {
         fake::KeyDown(VK_ESCAPE);
         fake::KeyDown('Q');
       }},
      {"Close", [] { fake::Close(); }},
      {"CloseButton", [] { fake::SysCommand(SC_CLOSE); }},
      {"AltF4", [] { fake::SysKeyDown(VK_F4); }},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Script({{1, c.end}});
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(Builds().size(), 1u);  // Alt+F4 is a system key: never the F4 entry
    EXPECT_LE(fake::IdlePasses(), 2);
    ExpectAllReleased();
  }
}

TEST_F(Run, AFailedStartEndsWithOne) {
  fake::Fail("CreateDevice");
  EXPECT_EQ(RunProgram(), 1);
  EXPECT_EQ(fake::IdlePasses(), 0);
  ExpectAllReleased();
}

TEST_F(Run, ARebuildThatCannotRegisterReleasesOnlyItsDirect3DShowsEightThenTwoAndEndsWithOne) {
  fake::Fail("RegisterClassExA", 2);
  Script({{1, [] { fake::KeyDown(VK_F4); }}});
  EXPECT_EQ(RunProgram(), 1);
  const auto boxes = fake::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Couldn't unregister window class");
  EXPECT_EQ(boxes[1].text, "Failed To Register The Window Class.");
  const auto releases = fake::CallsNamed("Release");
  ASSERT_FALSE(releases.empty());
  EXPECT_EQ(releases.back().kind, fake::Kind::Direct3D);
  EXPECT_EQ(fake::CountOf("DestroyWindow"), 1);  // the first window only
  ExpectAllReleased();
}

}  // namespace

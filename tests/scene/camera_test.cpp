// Where the projection's drawing area comes from.
#include <gtest/gtest.h>

#include "app/shell.h"
#include "scene/scene.h"
#include "tests/fake/program_fixture.h"

namespace {

class Camera : public fake::ProgramTest {
 protected:
  static float ProjectionXScaleOfANewScene() {
    delete AppState.scene;
    AppState.scene = nullptr;
    fake::ClearCalls();
    Scene::SetupViewAndStates();
    const auto transforms = fake::CallsNamed("SetTransform");
    EXPECT_EQ(transforms.at(0).arg(0), D3DTS_PROJECTION);
    return transforms.at(0).matrix._11;
  }
};

TEST_F(Camera, WindowedUsesTheClientAreaNotTheWholeWindow) {
  AppState.instance = Instance();
  ASSERT_EQ(CreateWindowAndDevice("Velmorin", 800, 600, 16, false), 1);
  const RECT& f = fake::config().frame;
  SetWindowPos(AppState.window, nullptr, 0, 0, 1280 + f.left + f.right, 720 + f.top + f.bottom,
               SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_NEAR(ProjectionXScaleOfANewScene(), 1.3579950f, 1e-6);
}

TEST_F(Camera, FullScreenUsesTheSettingsAndNeverAsksTheWindow) {
  AppState.instance = Instance();
  ASSERT_EQ(CreateWindowAndDevice("Velmorin", 800, 600, 16, true), 1);
  StartupSettings.width = 1280;
  StartupSettings.height = 1024;
  EXPECT_NEAR(ProjectionXScaleOfANewScene(), 1.9313706f, 1e-6);
  EXPECT_EQ(fake::CountOf("GetClientRect"), 0);
}

}  // namespace

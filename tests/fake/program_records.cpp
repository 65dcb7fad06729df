// Reset() for tests of the program: the fake and the program's process-wide records.
#include "app/app_state.h"
#include "scene/scene.h"
#include "tests/fake/fake_platform.h"

namespace fake {

void Reset() {
  ResetFake();
  AppState = AppStateRecord{};
  StartupSettings = StartupSettingsRecord{};
  Scene::angleX = 0.0f;
  Scene::angleY = 0.0f;
}

}  // namespace fake

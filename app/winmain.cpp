// The entry point and the polling main loop: drain the queue, then draw one frame
// and act on Esc and F4 at every idle pass.
#include "app/messages.h"
#include "app/settings.h"
#include "app/shell.h"
#include "scene/scene.h"

namespace {

void AskFullscreen() {
  const ShellText question = FullscreenQuestion(StartupSettings.english != 0);
  const int answer = MessageBoxA(nullptr, question.text, question.caption, question.style);
  if (answer == IDYES) StartupSettings.fullscreen = 1;
  if (answer == IDNO) StartupSettings.fullscreen = 0;
}

bool BuildAtSettings() {
  return CreateWindowAndDevice(kWindowTitle, StartupSettings.width, StartupSettings.height,
                               StartupSettings.colorBits, StartupSettings.fullscreen != 0) != 0;
}

void DestroyScene() {
  delete AppState.scene;
  AppState.scene = nullptr;
}

// The Scene goes before the mode flips, so its destructor sees the mode it was
// built in; the rebuild uses the settings' size, not the window's.
bool SwitchDisplayMode() {
  AppState.keys[VK_F4] = 0;
  DestroyScene();
  DestroyWindowAndDevice();
  StartupSettings.fullscreen = StartupSettings.fullscreen ? 0 : 1;
  return BuildAtSettings();
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  AppState.instance = instance;
  if (ReadStartupSettings()) AskFullscreen();
  if (!BuildAtSettings()) return kExitBuildFailed;

  MSG message{};
  bool quit = false;
  for (;;) {
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) break;
      TranslateMessage(&message);
      DispatchMessageA(&message);
      continue;
    }
    if (AppState.active && AppState.scene) AppState.scene->RenderFrame();
    if (AppState.keys[VK_ESCAPE]) quit = true;
    if (AppState.keys[VK_F4] && !SwitchDisplayMode()) return kExitBuildFailed;
    if (quit) break;
  }
  DestroyScene();
  DestroyWindowAndDevice();
  // Esc and a closed window both end normally, whatever the last message carried.
  return kExitNormal;
}

// Implements the message queue over SDL's events: PeekMessageA (pumps SDL and
// translates its events), TranslateMessage (WM_CHAR / WM_SYSCHAR), DispatchMessageA,
// PostMessageA, PostQuitMessage, WM_QUIT on SIGTERM / SIGINT, and the screen saver,
// which stays inhibited while the active window's procedure refuses SC_SCREENSAVE
// or SC_MONITORPOWER. Input the program has not taken yet (keys, buttons, the
// wheel, close requests) outlives a window destroyed meanwhile: a rebuild destroys
// one window and makes the next, and a key pressed in between reaches the next one
// in order. Not implemented: GetMessage, timers, WM_PAINT, sent messages
// between threads, hooks.
#include <deque>
#include <vector>

#include "platform/user32/user32_internal_sdl.h"
#include "platform/user32/user32_keymap_sdl.h"

using namespace user32sdl;

namespace {

constexpr Uint32 kScreenSaverAskEveryMs = 10000;

std::deque<MSG> g_queue;
// Input of windows destroyed before the program took it, for the next window made.
std::deque<MSG> g_orphanedInput;
InputDeviceState g_devices;
bool g_quitPending = false;
int g_quitCode = 0;
bool g_terminateSeen = false;

bool g_screenSaverQuestionDue = true;
Uint32 g_lastScreenSaverQuestion = 0;
bool g_screenSaverAllowedNoted = false;

// Size and position events carry the geometry of their moment; the program must
// hear the window's geometry now (a stale size would undo a later change).
void UseCurrentGeometry(SDL_Event& event, const WindowRecord& window) {
  if (event.type != SDL_WINDOWEVENT) return;
  const Uint8 kind = event.window.event;
  if (kind != SDL_WINDOWEVENT_SIZE_CHANGED && kind != SDL_WINDOWEVENT_RESIZED &&
      kind != SDL_WINDOWEVENT_MOVED) {
    return;
  }
  int x = 0, y = 0, width = 0, height = 0;
  if (!TrueClientGeometry(window.sdl, &x, &y, &width, &height)) return;
  const bool moved = kind == SDL_WINDOWEVENT_MOVED;
  event.window.data1 = moved ? x : width;
  event.window.data2 = moved ? y : height;
}

bool IsKeyOrButtonEvent(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONDOWN ||
         event.type == SDL_MOUSEBUTTONUP || event.type == SDL_MOUSEWHEEL;
}

WindowRecord* ActiveWindow() {
  for (WindowRecord* window : AllWindows()) {
    if (window->input.active) return window;
  }
  return nullptr;
}

// SDL names no window for a key that arrives before it has seen the new window
// take the focus (or after the one it was for is gone): it is the active
// window's, or, with no window yet, the next one's.
void QueueUnownedInput(const SDL_Event& event) {
  if (!IsKeyOrButtonEvent(event)) return;
  std::vector<MSG> messages;
  if (WindowRecord* active = ActiveWindow()) {
    TranslateSdlEvent(event, active->input, g_devices, messages);
    for (const MSG& msg : messages) g_queue.push_back(msg);
    return;
  }
  WindowInputState nobody;
  TranslateSdlEvent(event, nobody, g_devices, messages);
  for (const MSG& msg : messages) {
    if (IsUserInputMessage(msg.message, msg.wParam)) g_orphanedInput.push_back(msg);
  }
}

void QueueSdlEvent(SDL_Event& event) {
  WindowRecord* window = FindWindowRecordBySdlId(SdlEventWindowId(event));
  if (window == nullptr) {
    QueueUnownedInput(event);
    return;
  }
  UseCurrentGeometry(event, *window);
  std::vector<MSG> messages;
  TranslateSdlEvent(event, window->input, g_devices, messages);
  for (const MSG& msg : messages) g_queue.push_back(msg);
}

void PumpSdlEvents() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  SDL_PumpEvents();
  SDL_Event events[64];
  int count = 0;
  while ((count = SDL_PeepEvents(events, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
    for (int i = 0; i < count; ++i) {
      QueueSdlEvent(events[i]);
      NoteKeyboardHandOver(&events[i]);
    }
  }
  NoteKeyboardHandOver(nullptr);
  HideAdoptedWindowsNotShown();
}

void TakeTerminateRequest() {
  if (g_terminateSeen || !TerminateRequested()) return;
  g_terminateSeen = true;
  g_quitPending = true;
  g_quitCode = 0;
}

bool Matches(const MSG& msg, HWND hwnd, UINT first, UINT last) {
  if (hwnd != nullptr && msg.hwnd != hwnd) return false;
  if (first == 0 && last == 0) return true;
  return msg.message >= first && msg.message <= last;
}

bool AllowedByProcedure(HWND hwnd, WPARAM command, LPARAM lParam) {
  g_screenSaverAllowedNoted = false;
  SendToWindowProc(hwnd, WM_SYSCOMMAND, command, lParam);
  return g_screenSaverAllowedNoted;
}

WindowRecord* ActiveShownWindow() {
  for (WindowRecord* window : AllWindows()) {
    if (window->input.active && window->mapped && !window->input.minimized) return window;
  }
  return nullptr;
}

// Windows asks the foreground window before it starts the screen saver or powers
// the monitor down; SDL can only inhibit ahead of time, so the question is put at
// activation changes and every few seconds.
void AskAboutScreenSaverIfDue() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  const Uint32 now = SDL_GetTicks();
  if (!g_screenSaverQuestionDue && now - g_lastScreenSaverQuestion < kScreenSaverAskEveryMs) return;
  g_screenSaverQuestionDue = false;
  g_lastScreenSaverQuestion = now;
  bool inhibit = false;
  if (WindowRecord* window = ActiveShownWindow()) {
    const HWND hwnd = window->handle;
    const bool saverAllowed = AllowedByProcedure(hwnd, SC_SCREENSAVE, 0);
    const bool powerOffAllowed = AllowedByProcedure(hwnd, SC_MONITORPOWER, 2);
    inhibit = !saverAllowed || !powerOffAllowed;
  }
  const bool enabled = SDL_IsScreenSaverEnabled() == SDL_TRUE;
  if (inhibit && enabled) SDL_DisableScreenSaver();
  if (!inhibit && !enabled) SDL_EnableScreenSaver();
}

bool TakeQueued(LPMSG lpMsg, HWND hWnd, UINT first, UINT last, bool remove) {
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
    if (!Matches(*it, hWnd, first, last)) continue;
    *lpMsg = *it;
    if (remove) g_queue.erase(it);
    return true;
  }
  return false;
}

// WM_QUIT comes once the queue holds nothing else, and never to a window filter.
bool TakeQuit(LPMSG lpMsg, HWND hWnd, UINT first, UINT last, bool remove) {
  if (!g_quitPending || hWnd != nullptr) return false;
  if (!(first == 0 && last == 0) && (WM_QUIT < first || WM_QUIT > last)) return false;
  *lpMsg = MSG{};
  lpMsg->message = WM_QUIT;
  lpMsg->wParam = static_cast<WPARAM>(g_quitCode);
  lpMsg->time = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetTicks() : 0;
  if (remove) g_quitPending = false;
  return true;
}

char TypedCharacter(UINT vk) {
  const bool shift = (g_devices.modifiers & KMOD_SHIFT) != 0;
  const bool caps = (g_devices.modifiers & KMOD_CAPS) != 0;
  char character = CharacterForVirtualKey(vk, shift, caps);
  const bool ctrl = (g_devices.modifiers & KMOD_CTRL) != 0;
  if (ctrl && vk >= 'A' && vk <= 'Z') character = static_cast<char>(vk - 'A' + 1);
  return character;
}

}  // namespace

void user32sdl::ScreenSaverQuestionDue() { g_screenSaverQuestionDue = true; }

void user32sdl::NoteScreenSaverAllowed() { g_screenSaverAllowedNoted = true; }

void user32sdl::QueuePendingEvents() { PumpSdlEvents(); }

void user32sdl::KeepInputOfDestroyedWindow(HWND hwnd) {
  for (auto it = g_queue.begin(); it != g_queue.end();) {
    if (it->hwnd != hwnd) {
      ++it;
      continue;
    }
    if (IsUserInputMessage(it->message, it->wParam)) g_orphanedInput.push_back(*it);
    it = g_queue.erase(it);
  }
}

void user32sdl::HandOrphanedInputTo(HWND hwnd) {
  for (MSG msg : g_orphanedInput) {
    msg.hwnd = hwnd;
    g_queue.push_back(msg);
  }
  g_orphanedInput.clear();
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
  if (lpMsg == nullptr) return FALSE;
  const bool remove = (wRemoveMsg & PM_REMOVE) != 0;
  PumpSdlEvents();
  TakeTerminateRequest();
  if (TakeQueued(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
  if (TakeQuit(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove)) return TRUE;
  AskAboutScreenSaverIfDue();
  return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (lpMsg == nullptr) return FALSE;
  const UINT message = lpMsg->message;
  if (message == WM_KEYUP || message == WM_SYSKEYUP) return TRUE;
  if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return FALSE;
  const char character = TypedCharacter(static_cast<UINT>(lpMsg->wParam));
  if (character != 0) {
    MSG typed = *lpMsg;
    typed.message = message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    typed.wParam = static_cast<unsigned char>(character);
    // The character is the very next message the program takes.
    g_queue.push_front(typed);
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
  if (lpMsg == nullptr || lpMsg->hwnd == nullptr) return 0;
  return SendToWindowProc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (hWnd != nullptr && FindWindowRecord(hWnd) == nullptr) return FALSE;
  MSG msg{};
  msg.hwnd = hWnd;
  msg.message = Msg;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetTicks() : 0;
  g_queue.push_back(msg);
  return TRUE;
}

void WINAPI PostQuitMessage(int nExitCode) {
  g_quitPending = true;
  g_quitCode = nExitCode;
}

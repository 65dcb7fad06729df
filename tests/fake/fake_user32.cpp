// The fake's user32: classes, windows, the message queue, the cursor counter and
// message boxes. Window procedures are called synchronously from inside window calls,
// as on Windows.
#include <deque>

#include "tests/fake/fake_internal.h"

using fake::internal::Choice;
using fake::internal::Choose;
using fake::internal::Record;

namespace fake {
namespace internal {
namespace {

// Posted by the test helpers: delivered to whichever window is alive when taken.
HWND const kMainWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFEED0000));
// Window handles start above this base, so none is null: the first window is 0x10010, the second
// 0x10020.
constexpr uintptr_t kWindowBase = 0x10000;
constexpr uintptr_t kWindowStep = 0x10;

// Creating a window and refusing a duplicate look at the name alone; unregistering needs the
// instance to match too.
struct WindowClass {
  std::string name;
  HINSTANCE instance;
  WNDPROC proc;
};

// The procedure is copied from the class when the window is created, so messages need no class
// lookup later.
struct Window {
  WindowInfo info;
  WNDPROC proc = nullptr;
};

// All the state of the user32 half, so that one assignment resets it.
struct User32 {
  std::vector<WindowClass> classes;
  // Entries are not erased when a window dies, because the index is the handle; a dead one stays
  // readable with `alive` false. Adding a window may move the others, so don't keep a Window
  // pointer across a call into a window procedure, which may create one.
  std::vector<Window> windows;  // index i is the HWND kWindowBase + (i + 1) * kWindowStep
  std::deque<MSG> queue;
  // Kept apart from the queue so that WM_QUIT is delivered after the queued messages that match,
  // as on Windows.
  bool quitPosted = false;
  int quitCode = 0;
  int idlePasses = 0;
  // Set when PeekMessageA finds nothing, and cleared by the next PeekMessageA, which runs the idle
  // script at that point.
  bool idlePending = false;
  std::function<void(int)> idleScript;
  std::deque<int> answers;
  int cursorCount = 0;
  HWND active = nullptr;
  HWND focus = nullptr;
  DWORD tick = 0;
  ATOM nextAtom = 0xC000;
};

// Built on first use and not deleted, so it does not depend on the order of static construction or
// destruction. A reset replaces the contents, not the object, so references to it stay valid.
User32& u32() {
  static User32* instance = new User32;
  return *instance;
}

HWND HandleOf(size_t index) {
  return reinterpret_cast<HWND>(kWindowBase + (index + 1) * kWindowStep);
}

// Undoes HandleOf: 0x10020 is 0x20 past the base, two steps, so index 1. The first test rejects
// null and low values before the subtraction could wrap. Dead windows are found too; use FindLive
// where the window must still exist.
Window* Find(HWND hwnd) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(hwnd);
  if (value <= kWindowBase || (value - kWindowBase) % kWindowStep != 0) return nullptr;
  const size_t index = (value - kWindowBase) / kWindowStep - 1;
  return index < u32().windows.size() ? &u32().windows[index] : nullptr;
}

Window* FindLive(HWND hwnd) {
  Window* window = Find(hwnd);
  return window && window->info.alive ? window : nullptr;
}

bool HasFrame(DWORD style) { return (style & (WS_CAPTION | WS_THICKFRAME)) != 0; }

// Takes the frame off the outer size: 640 x 480 with the default frame gives 624 x 441, and
// without a frame the two sizes are equal. A window smaller than its frame gets 0, not a negative
// size. It has to run after a change of outer size, or the client size goes stale.
void UpdateClient(Window* window) {
  const RECT& f = fake::config().frame;
  const bool framed = HasFrame(window->info.style);
  window->info.clientWidth = window->info.width - (framed ? f.left + f.right : 0);
  window->info.clientHeight = window->info.height - (framed ? f.top + f.bottom : 0);
  if (window->info.clientWidth < 0) window->info.clientWidth = 0;
  if (window->info.clientHeight < 0) window->info.clientHeight = 0;
}

// A maximum of 0 means no limit: Limit(1000, 800) is 800, Limit(1000, 0) is 1000.
int Limit(int size, int max) { return max > 0 && size > max ? max : size; }

// Calls the procedure at once and returns its answer. A dead or unknown window gets 0 and leaves
// no WindowProc entry in the log.
LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* window = FindLive(hwnd);
  if (!window || !window->proc) return 0;
  Call& call = Record("WindowProc", Kind::None, 0,
                      {AsArg(hwnd), message, static_cast<int64_t>(wParam), lParam});
  // The entry's position is kept because the reference may dangle once the procedure logs calls of
  // its own.
  const size_t index = &call - &fake::Calls().front();
  const LRESULT result = window->proc(hwnd, message, wParam, lParam);
  // The log may have grown (and moved) while the procedure ran.
  Logged(index).result = result;
  return result;
}

// Carries the client size, not the outer one, with the width in the low word: 200 x 100 becomes
// 0x006400C8.
void SendSize(HWND hwnd) {
  Window* window = FindLive(hwnd);
  if (!window) return;
  Send(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window->info.clientWidth, window->info.clientHeight));
}

// The old window hears of its loss before the new one hears of its gain, and each message names
// the other window. `active` changes before either is sent, so a procedure that activates the same
// window again returns at the first test instead of recursing.
void ActivateWindow(HWND hwnd) {
  User32& u = u32();
  if (u.active == hwnd) return;
  const HWND previous = u.active;
  u.active = hwnd;
  if (previous) Send(previous, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), AsArg(hwnd));
  Send(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), AsArg(previous));
  u.focus = hwnd;
}

// The handle may be kMainWindow, which PeekMessageA resolves later. The tick rises by one per
// message, so times give the order of posting.
void Enqueue(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = hwnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  msg.time = ++u32().tick;
  u32().queue.push_back(msg);
}

}  // namespace

// Handles start again from 0x10010 afterwards, so one kept from before the reset may name a new
// window.
void ResetUser32() {
  User32& u = u32();
  u = User32{};
}

bool IsLiveWindow(HWND window) { return FindLive(window) != nullptr; }

// A dead or unknown window reports 0 x 0.
void ClientSize(HWND hwnd, int* width, int* height) {
  Window* window = FindLive(hwnd);
  *width = window ? window->info.clientWidth : 0;
  *height = window ? window->info.clientHeight : 0;
}

}  // namespace internal

using internal::u32;

// --- Test side -------------------------------------------------------------------

void Post(UINT message, WPARAM wParam, LPARAM lParam) {
  // The placeholder lets a test post before the program has made its window, or across a window
  // being destroyed and made again.
  internal::Enqueue(internal::kMainWindow, message, wParam, lParam);
}
void KeyDown(int vk) { Post(WM_KEYDOWN, vk, 1); }
// The low word is a repeat count of 1; bits 30 and 31 say the key was down and is now being
// released, as Windows sets them on a key-up.
void KeyUp(int vk) { Post(WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u)); }
void Press(int vk) {
  KeyDown(vk);
  KeyUp(vk);
}
// Bit 29 says Alt is held. DefWindowProcA tests it before it treats F4 as a close.
void SysKeyDown(int vk) { Post(WM_SYSKEYDOWN, vk, static_cast<LPARAM>(0x20000001u)); }
void SysKeyUp(int vk) { Post(WM_SYSKEYUP, vk, static_cast<LPARAM>(0xE0000001u)); }
// Going through short and WORD keeps a negative delta within 16 bits: -120 becomes 0xFF88 in the
// high word, and reading that word as a short gives -120 back.
void Wheel(int delta) { Post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), 0); }
// Only queues the message: the size the fake records for the window does not change.
void Size(int width, int height, int type) { Post(WM_SIZE, type, MAKELPARAM(width, height)); }
// Likewise only a message; the fake's own active window stays as it was.
void Activate(int state, bool minimized) { Post(WM_ACTIVATE, MAKEWPARAM(state, minimized ? 1 : 0), 0); }
void Close() { Post(WM_CLOSE, 0, 0); }
void SysCommand(WPARAM command) { Post(WM_SYSCOMMAND, command, 0); }
void OnIdle(std::function<void(int)> script) { u32().idleScript = std::move(script); }
int IdlePasses() { return u32().idlePasses; }
// Added behind answers still waiting from an earlier call.
void AnswerMessageBoxes(std::vector<int> answers) {
  u32().answers.insert(u32().answers.end(), answers.begin(), answers.end());
}

HWND MainWindow() {
  auto& windows = u32().windows;
  // Runs from the newest window back. Testing before the decrement lets the unsigned index reach 0
  // and stop without wrapping.
  for (size_t i = windows.size(); i-- > 0;) {
    if (windows[i].info.alive) return internal::HandleOf(i);
  }
  return nullptr;
}

// Also answers for a destroyed window, with its last title and size; an unknown handle gives an
// empty record.
WindowInfo Window(HWND window) {
  internal::Window* found = internal::Find(window);
  return found ? found->info : WindowInfo{};
}

int LiveWindows() {
  int count = 0;
  for (const auto& window : u32().windows) count += window.info.alive ? 1 : 0;
  return count;
}

bool ClassRegistered(const std::string& name) {
  for (const auto& cls : u32().classes) {
    if (cls.name == name) return true;
  }
  return false;
}

int ShowCursorCount() { return u32().cursorCount; }

}  // namespace fake

using fake::AsArg;
using fake::Kind;
namespace fi = fake::internal;

// --- user32 ----------------------------------------------------------------------

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
  // The choice is looked up first because it decides whether the call may act; the call is logged
  // either way.
  const Choice choice = Choose("RegisterClassExA", Kind::None);
  fake::Call& call = Record(
      "RegisterClassExA", Kind::None, 0,
      {wc->style, reinterpret_cast<int64_t>(wc->lpfnWndProc), AsArg(wc->hInstance), AsArg(wc->hIcon),
       AsArg(wc->hCursor), AsArg(wc->hbrBackground), wc->cbClsExtra, wc->cbWndExtra, wc->cbSize,
       AsArg(wc->hIconSm)});
  call.texts = {wc->lpszClassName ? wc->lpszClassName : "", wc->lpszMenuName ? wc->lpszMenuName : ""};
  ATOM atom = 0;
  // A wrong cbSize, a missing name or a name already taken leaves the atom at 0, the failure
  // value.
  if (!choice.FailsZero() && wc->cbSize == sizeof(WNDCLASSEXA) && wc->lpszClassName &&
      !fake::ClassRegistered(wc->lpszClassName)) {
    fi::u32().classes.push_back({wc->lpszClassName, wc->hInstance, wc->lpfnWndProc});
    atom = fi::u32().nextAtom++;
  }
  // A success value chosen by the test replaces the atom in the result, while the class is still
  // registered under its name.
  call.result = choice.FailsZero() ? 0 : choice.Or(atom);
  return static_cast<ATOM>(call.result);
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE instance) {
  const Choice choice = Choose("UnregisterClassA", Kind::None);
  fake::Call& call = Record("UnregisterClassA", Kind::None, 0, {AsArg(instance)});
  call.texts = {name ? name : ""};
  BOOL ok = FALSE;
  auto& classes = fi::u32().classes;
  // A chosen failure ends the loop before it starts, so the class list is untouched.
  for (size_t i = 0; !choice.FailsZero() && name && i < classes.size(); ++i) {
    // The instance must be the one given at registration; a matching name alone is not enough.
    if (classes[i].name != name || classes[i].instance != instance) continue;
    bool hasWindows = false;
    for (const auto& window : fi::u32().windows) {
      hasWindows |= window.info.alive && window.info.className == name;
    }
    // Windows refuses to unregister a class that still has windows.
    if (!hasWindows) {
      classes.erase(classes.begin() + static_cast<long>(i));
      ok = TRUE;
    }
    break;
  }
  call.result = choice.FailsZero() ? 0 : choice.Or(ok);
  return static_cast<BOOL>(call.result);
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
  const Choice choice = Choose("CreateWindowExA", Kind::None);
  // Position of the entry about to be added. The messages below log more calls, so the result is
  // written through this index, and the block keeps the reference from being used after them.
  const size_t index = fake::Calls().size();
  {
    fake::Call& call = Record("CreateWindowExA", Kind::None, 0,
                              {exStyle, style, x, y, width, height, AsArg(parent), AsArg(menu),
                               AsArg(instance), AsArg(param)});
    call.texts = {className ? className : "", title ? title : ""};
  }
  const fi::WindowClass* cls = nullptr;
  for (const auto& candidate : fi::u32().classes) {
    if (className && candidate.name == className) cls = &candidate;
  }
  // The entry keeps its result of 0, and no message is sent.
  if (choice.FailsZero() || !cls) return nullptr;

  fi::Window window;
  window.proc = cls->proc;
  window.info.alive = true;
  window.info.className = className;
  window.info.title = title ? title : "";
  window.info.style = style;
  // CW_USEDEFAULT becomes a fixed place and size, 100, 100 and 640 x 480, so runs are repeatable.
  window.info.x = x == CW_USEDEFAULT ? 100 : x;
  window.info.y = y == CW_USEDEFAULT ? 100 : y;
  window.info.width = fi::Limit(width == CW_USEDEFAULT ? 640 : width, fake::config().maxWindowWidth);
  window.info.height = fi::Limit(height == CW_USEDEFAULT ? 480 : height, fake::config().maxWindowHeight);
  window.info.visible = (style & WS_VISIBLE) != 0;
  fi::UpdateClient(&window);
  // Stored before the first message, so the procedure can already use its handle in other window
  // calls during WM_CREATE.
  fi::u32().windows.push_back(window);
  const HWND hwnd = fi::HandleOf(fi::u32().windows.size() - 1);
  fi::Logged(index).result = AsArg(hwnd);

  // An answer of -1 to WM_CREATE refuses the window, as on Windows: it is marked dead, no WM_SIZE
  // follows, and the caller gets null.
  if (fi::Send(hwnd, WM_CREATE, 0, 0) == -1) {
    fi::FindLive(hwnd)->info.alive = false;
    fi::Logged(index).result = 0;
    return nullptr;
  }
  // Creation does not activate the window; that waits for ShowWindow, SetWindowPos,
  // SetForegroundWindow or SetFocus.
  fi::SendSize(hwnd);
  return hwnd;
}

BOOL WINAPI DestroyWindow(HWND hwnd) {
  const Choice choice = Choose("DestroyWindow", Kind::None);
  const size_t index = fake::Calls().size();
  Record("DestroyWindow", Kind::None, 0, {AsArg(hwnd)});
  // An unknown or already destroyed window fails here, so a second destroy sends nothing.
  if (choice.FailsZero() || !fi::FindLive(hwnd)) return FALSE;
  fi::User32& u = fi::u32();
  if (u.active == hwnd) {
    // Both messages go out while the window is still marked live, because Send drops messages to
    // dead windows.
    fi::Send(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    u.active = nullptr;
  }
  if (u.focus == hwnd) u.focus = nullptr;
  fi::Send(hwnd, WM_DESTROY, 0, 0);
  fi::FindLive(hwnd)->info.alive = false;
  // Drops messages addressed to this very handle. Those posted by the test helpers carry the
  // placeholder and stay, to reach whichever window is newest when they are taken.
  for (auto it = u.queue.begin(); it != u.queue.end();) {
    it = it->hwnd == hwnd ? u.queue.erase(it) : it + 1;
  }
  fi::Logged(index).result = choice.Or(TRUE);
  return static_cast<BOOL>(fake::Calls()[index].result);
}

// Reproduces the chain from Alt+F4 to WM_SYSCOMMAND to WM_CLOSE to DestroyWindow. Each link goes
// through the window's procedure, which can stop it by not passing the message on. Other messages
// are only logged and answered with 0.
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Record("DefWindowProcA", Kind::None, 0, {AsArg(hwnd), message, static_cast<int64_t>(wParam), lParam});
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command for itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) fi::Send(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4: the system menu's close command.
      if (wParam == VK_F4 && (lParam & (1 << 29))) fi::Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    default:
      return 0;
  }
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) {
  fake::Call& call = Record("GetWindowLongA", Kind::None, 0, {AsArg(hwnd), index});
  fi::Window* window = fi::FindLive(hwnd);
  // The style is the one value kept; other indexes give 0.
  call.result = window && index == GWL_STYLE ? static_cast<LONG>(window->info.style) : 0;
  return static_cast<LONG>(call.result);
}

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value) {
  const Choice choice = Choose("SetWindowLongA", Kind::None);
  // The cast to DWORD keeps a style with the top bit set, such as WS_POPUP, positive in the log,
  // so it compares equal to the constant.
  fake::Call& call = Record("SetWindowLongA", Kind::None, 0, {AsArg(hwnd), index, static_cast<DWORD>(value)});
  fi::Window* window = fi::FindLive(hwnd);
  if (choice.FailsZero() || !window || index != GWL_STYLE) return 0;
  const LONG previous = static_cast<LONG>(window->info.style);
  // As on Windows the frame is not recomputed until the window is moved or sized.
  window->info.style = static_cast<DWORD>(value);
  // Visibility follows the style bit, so writing a style without WS_VISIBLE hides the window, with
  // no message sent.
  window->info.visible = (window->info.style & WS_VISIBLE) != 0;
  call.result = choice.Or(previous);
  return static_cast<LONG>(call.result);
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
  const Choice choice = Choose("GetClientRect", Kind::None);
  fake::Call& call = Record("GetClientRect", Kind::None, 0, {AsArg(hwnd)});
  fi::Window* window = fi::FindLive(hwnd);
  // On failure the caller's rectangle is left as it was and the logged result stays 0.
  if (choice.FailsZero() || !window || !rect) return FALSE;
  *rect = {0, 0, window->info.clientWidth, window->info.clientHeight};
  call.result = TRUE;
  return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
  fake::Call& call = Record("GetWindowRect", Kind::None, 0, {AsArg(hwnd)});
  fi::Window* window = fi::FindLive(hwnd);
  if (!window || !rect) return FALSE;
  // The outer rectangle, with right and bottom as position plus size: 216 x 139 at 100, 100 gives
  // 316 and 239.
  const fake::WindowInfo& w = window->info;
  *rect = {w.x, w.y, w.x + w.width, w.y + w.height};
  call.result = TRUE;
  return TRUE;
}

BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  const Choice choice = Choose("SetWindowPos", Kind::None);
  // ActivateWindow and SendSize below may run the window procedure, so the result is stored
  // through this index, and neither `window` nor `info` is used after them.
  const size_t index = fake::Calls().size();
  Record("SetWindowPos", Kind::None, 0, {AsArg(hwnd), AsArg(after), x, y, cx, cy, flags});
  fi::Window* window = fi::FindLive(hwnd);
  if (choice.FailsZero() || !window) return FALSE;
  fake::WindowInfo& info = window->info;
  if (!(flags & SWP_NOMOVE)) {
    info.x = x;
    info.y = y;
  }
  // Taken before the size changes, so that WM_SIZE depends on whether the client area really
  // changed.
  const int oldClientWidth = info.clientWidth, oldClientHeight = info.clientHeight;
  if (!(flags & SWP_NOSIZE)) {
    info.width = fi::Limit(cx, fake::config().maxWindowWidth);
    info.height = fi::Limit(cy, fake::config().maxWindowHeight);
  }
  // SWP_FRAMECHANGED makes a style set by SetWindowLongA count even when the size is kept: a 640 x
  // 480 window that loses its frame goes from a client area of 624 x 441 to 640 x 480, and so gets
  // WM_SIZE.
  if (!(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED)) fi::UpdateClient(window);
  const bool sized = info.clientWidth != oldClientWidth || info.clientHeight != oldClientHeight;
  if (flags & SWP_SHOWWINDOW) {
    info.visible = true;
    info.style |= WS_VISIBLE;
  }
  if (flags & SWP_HIDEWINDOW) {
    info.visible = false;
    info.style &= ~static_cast<DWORD>(WS_VISIBLE);
  }
  // Activation comes before the size message, in the same order as in ShowWindow.
  if ((flags & SWP_SHOWWINDOW) && !(flags & SWP_NOACTIVATE)) fi::ActivateWindow(hwnd);
  if (sized) fi::SendSize(hwnd);
  fi::Logged(index).result = choice.Or(TRUE);
  return static_cast<BOOL>(fake::Calls()[index].result);
}

BOOL WINAPI ShowWindow(HWND hwnd, int command) {
  const Choice choice = Choose("ShowWindow", Kind::None);
  const size_t index = fake::Calls().size();
  Record("ShowWindow", Kind::None, 0, {AsArg(hwnd), command});
  fi::Window* window = fi::FindLive(hwnd);
  if (choice.FailsZero() || !window) return FALSE;
  // The result is whether the window was visible before.
  const BOOL wasVisible = window->info.visible ? TRUE : FALSE;
  // Hiding changes the record but sends no message and leaves the window active.
  if (command == SW_HIDE) {
    window->info.visible = false;
    window->info.style &= ~static_cast<DWORD>(WS_VISIBLE);
  } else {
    // The record is updated before the messages, so a procedure that asks during them sees the
    // window as visible.
    window->info.visible = true;
    window->info.style |= WS_VISIBLE;
    // WM_SHOWWINDOW and WM_SIZE go out on the change from hidden to visible; showing a visible
    // window again can at most activate it.
    if (!wasVisible) fi::Send(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if (command != SW_SHOWNOACTIVATE) fi::ActivateWindow(hwnd);
    if (!wasVisible) fi::SendSize(hwnd);
  }
  fi::Logged(index).result = choice.Or(wasVisible);
  return static_cast<BOOL>(fake::Calls()[index].result);
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
  const Choice choice = Choose("SetForegroundWindow", Kind::None);
  const size_t index = fake::Calls().size();
  Record("SetForegroundWindow", Kind::None, 0, {AsArg(hwnd)});
  if (choice.FailsZero() || !fi::FindLive(hwnd)) return FALSE;
  // Sends nothing when the window is already active, and the call still succeeds.
  fi::ActivateWindow(hwnd);
  fi::Logged(index).result = choice.Or(TRUE);
  return static_cast<BOOL>(fake::Calls()[index].result);
}

HWND WINAPI SetFocus(HWND hwnd) {
  const Choice choice = Choose("SetFocus", Kind::None);
  const size_t index = fake::Calls().size();
  Record("SetFocus", Kind::None, 0, {AsArg(hwnd)});
  // A null handle is allowed and takes the focus away from whichever window has it. Null is also
  // what a failure returns, just as when no window had the focus before.
  if (choice.FailsZero() || (hwnd && !fi::FindLive(hwnd))) return nullptr;
  // Read before ActivateWindow, which moves the focus itself; read later, it could already be this
  // window, and WM_SETFOCUS would not be sent.
  const HWND previous = fi::u32().focus;
  if (hwnd) {
    fi::ActivateWindow(hwnd);
    if (previous != hwnd) fi::Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  }
  fi::u32().focus = hwnd;
  fi::Logged(index).result = AsArg(previous);
  return previous;
}

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  const Choice choice = Choose("SetRect", Kind::None);
  Record("SetRect", Kind::None, 0, {left, top, right, bottom}).result =
      rect && !choice.FailsZero() ? TRUE : FALSE;
  if (!rect || choice.FailsZero()) return FALSE;
  *rect = {left, top, right, bottom};
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
  const Choice choice = Choose("AdjustWindowRect", Kind::None);
  // A null rectangle is logged as zeros, and the call then fails.
  fake::Call& call = Record("AdjustWindowRect", Kind::None, 0,
                            {rect ? rect->left : 0, rect ? rect->top : 0, rect ? rect->right : 0,
                             rect ? rect->bottom : 0, style, menu});
  if (choice.FailsZero() || !rect) return FALSE;
  // Adds the same frame that UpdateClient takes off, so a window made from the result has the
  // client size asked for: 0, 0, 200, 100 becomes -8, -31, 208, 108, which is 216 x 139.
  if (fi::HasFrame(style)) {
    const RECT& f = fake::config().frame;
    rect->left -= f.left;
    rect->top -= f.top;
    rect->right += f.right;
    rect->bottom += f.bottom;
  }
  if (menu) rect->top -= 20;
  call.result = TRUE;
  return TRUE;
}

BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
  fi::User32& u = fi::u32();
  // The flag is cleared before the script runs, so a script that calls PeekMessageA itself does
  // not start again. The script runs before the scan, so what it posts can be taken by this same
  // call.
  if (u.idlePending) {
    u.idlePending = false;
    if (u.idleScript) u.idleScript(u.idlePasses);
  }
  fake::Call& call = Record("PeekMessageA", Kind::None, 0, {AsArg(hwnd), filterMin, filterMax, remove});
  // Oldest first. A message the filters reject stays in its place for a later call.
  for (auto it = u.queue.begin(); it != u.queue.end(); ++it) {
    MSG taken = *it;
    // Resolved on the copy. Without PM_REMOVE the queued entry keeps the placeholder and may go to
    // another window next time.
    if (taken.hwnd == fi::kMainWindow) taken.hwnd = fake::MainWindow();
    const bool windowMatches = !hwnd || taken.hwnd == hwnd;
    const bool rangeMatches = (filterMin == 0 && filterMax == 0) ||
                              (taken.message >= filterMin && taken.message <= filterMax);
    if (!windowMatches || !rangeMatches) continue;
    // Erasing invalidates the iterator, which is harmless only because the loop is left at once
    // with the copy.
    if (remove & PM_REMOVE) u.queue.erase(it);
    *msg = taken;
    call.result = TRUE;
    return TRUE;
  }
  // Reached when no queued message matched. The quit ignores the window and range filters, and
  // without PM_REMOVE it stays pending.
  if (u.quitPosted) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(u.quitCode);
    if (remove & PM_REMOVE) u.quitPosted = false;
    call.result = TRUE;
    return TRUE;
  }
  // Nothing to deliver counts as one idle pass, and its number is what the script receives at the
  // next call.
  ++u.idlePasses;
  u.idlePending = true;
  // Comparing for equality records the error once. The forced quit, with code 99, arrives at the
  // next call that finds no matching message.
  if (u.idlePasses == fake::config().idlePassLimit) {
    fi::Error("the idle pass limit was reached: the program did not quit");
    u.quitPosted = true;
    u.quitCode = 99;
  }
  call.result = FALSE;
  return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* msg) {
  // Character messages are not generated: nothing in the program reads them.
  const bool key = msg->message == WM_KEYDOWN || msg->message == WM_KEYUP ||
                   msg->message == WM_SYSKEYDOWN || msg->message == WM_SYSKEYUP;
  Record("TranslateMessage", Kind::None, 0, {AsArg(msg->hwnd), msg->message}).result = key;
  return key ? TRUE : FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
  const size_t index = fake::Calls().size();
  Record("DispatchMessageA", Kind::None, 0,
         {AsArg(msg->hwnd), msg->message, static_cast<int64_t>(msg->wParam), msg->lParam});
  // A message for a dead window, or taken while there was none, reaches no procedure and gives 0.
  const LRESULT result = fi::Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  fi::Logged(index).result = result;
  return result;
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Record("PostMessageA", Kind::None, 0, {AsArg(hwnd), message, static_cast<int64_t>(wParam), lParam}).result =
      TRUE;
  // Keeps the exact handle, so destroying that window discards the message, unlike one from Post.
  fi::Enqueue(hwnd, message, wParam, lParam);
  return TRUE;
}

void WINAPI PostQuitMessage(int code) {
  Record("PostQuitMessage", Kind::None, 0, {code});
  // Only sets the flag; PeekMessageA makes the message from it. A second call before then replaces
  // the code.
  fi::u32().quitPosted = true;
  fi::u32().quitCode = code;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  const Choice choice = Choose("LoadIconA", Kind::None);
  // The name is either a small number held in the pointer or real text. Text is logged as -1 here
  // and kept in `texts`, as a number must not be read as a string.
  const int64_t resource = IS_INTRESOURCE(name) ? AsArg(name) : -1;
  fake::Call& call = Record("LoadIconA", Kind::None, 0, {AsArg(instance), resource});
  if (!IS_INTRESOURCE(name)) call.texts = {name};
  if (choice.FailsZero()) return nullptr;
  // The handle is worked out from the resource number, so a test can tell which icon was loaded:
  // 101 gives 0x1C000065. Names given as text share 0x1C00FFFF.
  const HICON icon = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x1C000000 + (resource & 0xFFFF)));
  call.result = AsArg(icon);
  return icon;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  const Choice choice = Choose("LoadCursorA", Kind::None);
  const int64_t resource = IS_INTRESOURCE(name) ? AsArg(name) : -1;
  fake::Call& call = Record("LoadCursorA", Kind::None, 0, {AsArg(instance), resource});
  if (!IS_INTRESOURCE(name)) call.texts = {name};
  if (choice.FailsZero()) return nullptr;
  // A different base from LoadIconA, so an icon and a cursor with the same number have different
  // handles.
  const HCURSOR cursor = reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0xC0000000u + (resource & 0xFFFF)));
  call.result = AsArg(cursor);
  return cursor;
}

int WINAPI ShowCursor(BOOL show) {
  // A counter, not a switch: two hides need two shows to undo them, and the first hide from 0
  // returns -1.
  fi::u32().cursorCount += show ? 1 : -1;
  Record("ShowCursor", Kind::None, 0, {show}).result = fi::u32().cursorCount;
  return fi::u32().cursorCount;
}

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const Choice choice = Choose("MessageBoxA", Kind::None);
  fake::Call& call = Record("MessageBoxA", Kind::None, 0, {AsArg(owner), type});
  call.texts = {text ? text : "", caption ? caption : ""};
  // The mask removes icon and default-button flags, so MB_YESNO with an icon still answers IDYES.
  int answer = (type & MB_TYPEMASK) == MB_YESNO || (type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDYES : IDOK;
  auto& answers = fi::u32().answers;
  // An answer is used up even when a chosen result then overrides it, so the queue advances by one
  // for each box shown.
  if (!answers.empty()) {
    answer = answers.front();
    answers.pop_front();
  }
  // The result chosen by Return or Fail comes first, then the queued answer, then the default.
  call.result = choice.FailsZero() ? 0 : choice.Or(answer);
  return static_cast<int>(call.result);
}

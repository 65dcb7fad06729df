// Shared state of the user32 half of the stand-in: window and class records, the
// SDL video start-up, the frame the window manager draws, and the calls into a
// window procedure. Used only by platform/user32/, in the namespace user32sdl (the
// Win32 entry points themselves stay global, as on Windows). Of what it declares,
// the work below SDL on X11 is implemented in x11/, the work-arounds for native
// Wayland in wayland/.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/winapi/user32.h"
#include "platform/user32/user32_event_translate_sdl.h"

namespace user32sdl {

// Starts SDL's video subsystem once (and sets the hints the queue relies on).
// False when SDL cannot start at all.
bool EnsureSdlVideo();
// Ends SDL at process exit, after WinMain has returned.
void ShutdownSdlVideo();
// Makes SIGTERM and SIGINT end the program the way closing it does; called once, as
// SDL video starts.
void InstallTerminateHandlers();
// True once SIGTERM or SIGINT arrived: the queue then hands out WM_QUIT.
bool TerminateRequested();

// The window manager's decoration around a client area; all zero without one.
struct FrameExtents {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
bool StyleIsDecorated(DWORD style);
bool StyleIsResizable(DWORD style);
// The frame the window manager gives a window of this style (none for a borderless
// one): asked once per window manager and kind, then known without asking.
FrameExtents FrameForNewWindow(DWORD style);
// Drops what FrameForNewWindow learnt, with SDL video ending.
void ForgetFrameProbes();
// Moves the client area's corner to this screen position, allowing for the frame
// the window manager draws around it (SDL's own idea of it lags behind).
// False where SDL must do it (off X11; a hidden window on SDL 3, sdl_versions.h):
// the caller uses SDL_SetWindowPosition then.
bool MoveClientArea(SDL_Window* window, const FrameExtents& frame, int x, int y);
// Waits until the server has done every request made so far on SDL's connection
// (X11; nothing elsewhere).
void FinishPendingRequests(SDL_Window* window);
// Where the client area really is on screen now, as the display server knows it
// (SDL's own figures lag behind the window manager).
bool TrueClientGeometry(SDL_Window* window, int* x, int* y, int* width, int* height);
// Before SDL destroys a window on native Wayland: hides it and lets go of the title
// bar SDL draws for it through libdecor, which SDL 2.24.0 to 2.28.4 keep after the
// window is gone (the compositor's next word about it would reach SDL's freed data).
// Nothing happens on other drivers or other SDL versions.
void ReleaseTitleBarFrame(SDL_Window* window);
// The keyboard's hand-over on native Wayland
// (wayland/user32_keyboard_handover_wayland.cpp): takes a destroyed window's shown
// SDL window, to end once another window has the keyboard; false (nothing taken)
// elsewhere. NoteKeyboardHandOver sees every SDL event the queue takes, and null
// after each pump (it ends a window kept too long); EndKeptWindow ends it now;
// TakeKeptWindow hands it, still shown, to a new window of the program (null when
// none is kept), which it then belongs to.
bool KeepsKeyboardUntilHandedOver(SDL_Window* window);
void NoteKeyboardHandOver(const SDL_Event* event);
void EndKeptWindow();
SDL_Window* TakeKeptWindow();
// A window given a kept SDL window that the program has not shown by then is hidden,
// as the program believes it to be (called after each pump).
void HideAdoptedWindowsNotShown();

// A registered class, as RegisterClassExA got it.
struct WindowClassRecord {
  std::string name;
  HINSTANCE instance = nullptr;
  WNDPROC proc = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  HCURSOR cursor = nullptr;
};
// The class of that name and instance (any instance when none matches exactly).
const WindowClassRecord* FindWindowClass(LPCSTR name, HINSTANCE instance);

// One live window.
struct WindowRecord {
  HWND handle = nullptr;
  SDL_Window* sdl = nullptr;
  Uint32 sdlId = 0;
  WNDPROC proc = nullptr;
  std::string className;
  DWORD style = 0;
  DWORD exStyle = 0;
  bool mapped = false;  // shown on screen by us
  // The SDL window was taken over, shown, from a destroyed window (native Wayland),
  // at adoptedAt (SDL_GetTicks), and the program has neither shown nor hidden it since.
  bool adoptedShown = false;
  Uint32 adoptedAt = 0;
  bool destroying = false;
  // The procedure's own last WM_ACTIVATE said active; input.active also counts one
  // translated from the display and still in the queue.
  bool heardActive = false;
  FrameExtents frame;   // the window manager's frame around this window now
  // The client placement last asked for; the window manager may have put it elsewhere.
  bool placementAsked = false;
  int askedX = 0, askedY = 0, askedWidth = 0, askedHeight = 0;
  WindowInputState input;
  // Device full screen: the window's geometry before it took the screen.
  bool deviceFullscreen = false;
  int savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;
  bool savedBordered = true, savedResizable = true;
  // The display runs in a mode of the device's size for this window (SDL full
  // screen); false where the window covers the screen at the desktop's mode.
  bool displayModeSwitched = false;
  // The window manager's full-screen state at the desktop's mode: asked for by
  // us on X11 (AskFullscreenState), elsewhere through SDL's desktop full screen.
  bool desktopFullscreen = false;
  bool desktopFullscreenBySdl = false;
};

// The live window of a handle (not one being destroyed); null for any other handle.
WindowRecord* FindWindowRecord(HWND hwnd);
WindowRecord* FindWindowRecordBySdlId(Uint32 sdlId);
// Every live window, in creation order.
std::vector<WindowRecord*> AllWindows();
// Moves what SDL has received so far into the message queue, translated for the
// windows it is for while they still exist.
void QueuePendingEvents();
// A window being destroyed: its queued input (IsUserInputMessage) is kept for the
// next window made, the rest of its messages forgotten.
void KeepInputOfDestroyedWindow(HWND hwnd);
// Queues the input kept from destroyed windows for this new window, in order.
void HandOrphanedInputTo(HWND hwnd);

// Calls the window's procedure at once, as SendMessage does; 0 for a dead window.
LRESULT SendToWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The window's client size as the program must see it: the device's mode size in
// device full screen, 0 x 0 while minimised, else the SDL window's size.
void CurrentClientSize(const WindowRecord& window, int* width, int* height);
// Refreshes what the event translation needs to know about the window's geometry.
void RefreshInputGeometry(WindowRecord& window);
// Sends WM_SIZE when the client size (or its kind) differs from the last one sent.
void ReportClientSize(WindowRecord& window);
// Sends the activation messages when the window becomes active or stops being.
void ActivateWindow(WindowRecord& window);
void DeactivateWindow(WindowRecord& window);
// Moves and sizes the client area (screen coordinates) and remembers it as asked.
void PlaceClientArea(WindowRecord& window, int x, int y, int width, int height);
// SDL_SetWindowInputFocus, where the server's refusal (a window not viewable yet)
// does not end the process.
void GiveInputFocus(SDL_Window* window);
// Asks the X server for this size of the window and goes on without waiting for
// the window manager (SDL_SetWindowSize waits up to 100 ms). False off X11.
bool ResizeWithoutWaiting(SDL_Window* window, int width, int height);
// Asks the window manager for its full-screen state, or to end it, without
// waiting for its answer: on the property a window not yet mapped carries, by
// request for a mapped one. False off X11.
bool AskFullscreenState(SDL_Window* window, bool mapped, bool on);
// On SDL 3 over X11, once SDL video runs: BadWindow answers to SDL's own questions
// about a window's parent (a frame the window manager destroyed meanwhile) are not
// fatal. Nothing elsewhere.
void TolerateVanishedParents();
// True on X11 with no window manager running.
bool NoWindowManagerFor(SDL_Window* window);
// On SDL 3 with no window manager (X11): writes the full-screen state on a shown
// window, as a window manager would, so that SDL counts it in full screen.
void StateFullscreenWithoutWindowManager(SDL_Window* window, bool on);
// On X11: the window shows no cursor while the pointer is over it. SDL 3 hides its
// cursor only on a window that has the mouse focus, which a window that grew under a
// pointer resting where it was (a full-screen window over the pointer in a corner)
// gets only when the pointer next moves; SDL's own next cursor change undoes this.
// Nothing elsewhere.
void BlankCursorOn(SDL_Window* window);
// The window's X server announces itself as Xwayland (its XWAYLAND extension,
// Xwayland 23.1 and later). False off X11.
bool ServerIsXwayland(SDL_Window* window);
// Gives the window manager a frame or two to apply the asked placement to a shown
// window, and accepts whatever it did by then: only where a display mode switch
// must be checked. Everywhere else placement is asked and never waited on.
void SettlePlacement(WindowRecord& window);

// Tells the queue that activation changed, so it asks the active window about the
// screen saver at its next idle pass.
void ScreenSaverQuestionDue();
// Called by DefWindowProcA when a window procedure passed SC_SCREENSAVE or
// SC_MONITORPOWER on: the program does not refuse them.
void NoteScreenSaverAllowed();

// The window icon picture for an icon handle from LoadIconA; null for none.
SDL_Surface* CreateIconSurface(HICON icon);

}  // namespace user32sdl

// The parts of MessageBoxA that decide what the dialog holds and how its keys
// answer, apart from showing it.
#pragma once

#include <SDL_keycode.h>

#include <string>
#include <vector>

#include "platform/winapi/win_types.h"

namespace user32sdl {

// One push button: the result it returns, its label, and the letter that presses
// it from the keyboard (lower case; 0 for none), as Windows' "&Yes" marks it.
struct MessageBoxButton {
  int id;
  const char* label;
  char mnemonic;
};

// The buttons of a box type, left to right; the first is the default button.
std::vector<MessageBoxButton> MessageBoxButtons(UINT type);

enum class MessageBoxIcon { kNone, kError, kWarning, kInformation, kQuestion };
MessageBoxIcon MessageBoxIconKind(UINT type);

// What Esc and the close button answer: Cancel where the box has one, OK for a box
// with OK alone; 0 where neither may end the box (Yes/No, Abort/Retry/Ignore),
// whose close button is then disabled.
int MessageBoxCancelResult(UINT type);

// The result when the window manager closed the box all the same: the cancel
// result where there is one, else No.
int MessageBoxClosedResult(UINT type);

// What a key pressed in the box does, as in a Windows message box: the focus moves
// (Tab, Shift+Tab, the arrows, wrapping round), a button is pressed (Enter or
// Space: the focused one; its letter; Esc: the cancel result), or nothing.
struct MessageBoxKeyOutcome {
  int focus;   // the focused button's index afterwards
  int result;  // the answer given, 0 for none yet
};
MessageBoxKeyOutcome MessageBoxKey(UINT type, int focused, SDL_Keycode key, bool shift);

// The text as the dialog shows it: Windows' CR LF line ends become LF.
std::string MessageBoxDialogText(const char* text);

// The one line that stands in for a dialog that cannot be shown: "caption: text",
// the text's line breaks turned into spaces.
std::string MessageBoxFallbackLine(const char* caption, const char* text);

// True for the video drivers whose windows a person sees (X11, Wayland); the
// headless ones (offscreen, dummy) show no dialog even when the user chose them.
bool DriverShowsDialogs(const char* driver);

}  // namespace user32sdl

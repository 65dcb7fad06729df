// Implements MessageBoxA as a dialog of our own (user32_dialog_sdl.cpp) with the
// caption, text, buttons, icon kind and keyboard of a Windows message box, modal to
// and centred on the window given. Where no dialog can be shown (no display, a
// headless video driver, a dialog that could not be made) it writes "caption: text"
// as one line to standard error and returns 0, as a failed MessageBoxA does; so too
// once SIGTERM has asked the program to end. Not implemented: default-button
// (MB_DEFBUTTON*) and modality flags, help buttons.
#include "platform/user32/dialog/user32_message_box_sdl.h"

#include <cstdio>
#include <cstring>

#include "platform/user32/dialog/user32_dialog_sdl.h"
#include "platform/user32/standin_window.h"
#include "platform/user32/user32_internal_sdl.h"

using namespace user32sdl;

namespace {

constexpr UINT kAbortRetryIgnore = 0x2;
constexpr UINT kRetryCancel = 0x5;

bool HasButton(UINT type, int id) {
  for (const MessageBoxButton& button : MessageBoxButtons(type)) {
    if (button.id == id) return true;
  }
  return false;
}

int IndexOfButton(UINT type, int id) {
  const std::vector<MessageBoxButton> buttons = MessageBoxButtons(type);
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (buttons[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

int Wrapped(int index, int count) { return (index % count + count) % count; }

// The button whose letter this key is; 0 for none. Letters come as the keyboard
// layout names them, so "Y" is wherever the layout has it.
int ButtonOfLetter(UINT type, SDL_Keycode key) {
  if (key < SDLK_a || key > SDLK_z) return 0;
  for (const MessageBoxButton& button : MessageBoxButtons(type)) {
    if (button.mnemonic != 0 && button.mnemonic == static_cast<char>(key)) return button.id;
  }
  return 0;
}

void ShowOnStandardError(LPCSTR caption, LPCSTR text) {
  const std::string line = MessageBoxFallbackLine(caption, text);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

std::vector<MessageBoxButton> user32sdl::MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{IDOK, "OK", 0}, {IDCANCEL, "Cancel", 0}};
    case kAbortRetryIgnore:
      return {{IDABORT, "Abort", 'a'}, {IDRETRY, "Retry", 'r'}, {IDIGNORE, "Ignore", 'i'}};
    case MB_YESNOCANCEL:
      return {{IDYES, "Yes", 'y'}, {IDNO, "No", 'n'}, {IDCANCEL, "Cancel", 0}};
    case MB_YESNO:
      return {{IDYES, "Yes", 'y'}, {IDNO, "No", 'n'}};
    case kRetryCancel:
      return {{IDRETRY, "Retry", 'r'}, {IDCANCEL, "Cancel", 0}};
    default:
      return {{IDOK, "OK", 0}};
  }
}

MessageBoxIcon user32sdl::MessageBoxIconKind(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return MessageBoxIcon::kError;
    case MB_ICONEXCLAMATION: return MessageBoxIcon::kWarning;
    case MB_ICONQUESTION: return MessageBoxIcon::kQuestion;
    case MB_ICONASTERISK: return MessageBoxIcon::kInformation;
    default: return MessageBoxIcon::kNone;
  }
}

int user32sdl::MessageBoxCancelResult(UINT type) {
  if (HasButton(type, IDCANCEL)) return IDCANCEL;
  return (type & MB_TYPEMASK) == MB_OK ? IDOK : 0;
}

int user32sdl::MessageBoxClosedResult(UINT type) {
  const int cancel = MessageBoxCancelResult(type);
  return cancel != 0 ? cancel : IDNO;
}

MessageBoxKeyOutcome user32sdl::MessageBoxKey(UINT type, int focused, SDL_Keycode key, bool shift) {
  const std::vector<MessageBoxButton> buttons = MessageBoxButtons(type);
  const int count = static_cast<int>(buttons.size());
  focused = Wrapped(focused, count);
  switch (key) {
    case SDLK_TAB: return {Wrapped(focused + (shift ? -1 : 1), count), 0};
    case SDLK_RIGHT:
    case SDLK_DOWN: return {Wrapped(focused + 1, count), 0};
    case SDLK_LEFT:
    case SDLK_UP: return {Wrapped(focused - 1, count), 0};
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_SPACE: return {focused, buttons[focused].id};
    case SDLK_ESCAPE: return {focused, MessageBoxCancelResult(type)};
    default: break;
  }
  const int lettered = ButtonOfLetter(type, key);
  return {lettered != 0 ? IndexOfButton(type, lettered) : focused, lettered};
}

std::string user32sdl::MessageBoxDialogText(const char* text) {
  std::string result;
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    if (p[0] == '\r' && p[1] == '\n') continue;
    result += *p;
  }
  return result;
}

std::string user32sdl::MessageBoxFallbackLine(const char* caption, const char* text) {
  std::string line = caption != nullptr ? caption : "Error";  // Windows' default caption
  line += ": ";
  bool lastWasBreak = false;
  for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
    const bool isBreak = *p == '\r' || *p == '\n';
    if (isBreak && !lastWasBreak) line += ' ';
    if (!isBreak) line += *p;
    lastWasBreak = isBreak;
  }
  return line;
}

bool user32sdl::DriverShowsDialogs(const char* driver) {
  return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  // A program told to end (SIGTERM) shows no more dialogs on its way out.
  if (!TerminateRequested() && StandInVideoReady() && DriverShowsDialogs(SDL_GetCurrentVideoDriver())) {
    MessageDialog dialog;
    dialog.caption = lpCaption != nullptr ? lpCaption : "Error";
    dialog.text = MessageBoxDialogText(lpText);
    dialog.type = uType;
    const int result = ShowMessageDialog(dialog, StandInSdlWindow(hWnd));
    // A dialog ended by SIGTERM has nothing more to say.
    if (result != 0 || TerminateRequested()) return result;
  }
  ShowOnStandardError(lpCaption, lpText);
  return 0;
}

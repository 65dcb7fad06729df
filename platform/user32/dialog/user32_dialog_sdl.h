// The message box's window: drawn by us into an SDL window, answered from the
// keyboard and the mouse as a Windows message box is.
#pragma once

#include <SDL_video.h>

#include <string>

#include "platform/winapi/win_types.h"

namespace user32sdl {

struct MessageDialog {
  std::string caption;
  std::string text;  // line breaks as LF
  UINT type = 0;     // MB_* buttons and icon
};

// Shows the box, modal to and centred on owner (null: centred on the screen), until
// it is answered; the answer, or 0 when it could not be shown or SIGTERM ended it.
int ShowMessageDialog(const MessageDialog& dialog, SDL_Window* owner);

// The display's text settings for the dialog's scale (X11: the Xft.dpi resource and
// the screen's size in millimetres; elsewhere what SDL tells), read through the
// dialog's own window.
struct DialogDpi {
  double xft = 0;  // 0 where the desktop sets none
  double screen = 96;
};
DialogDpi ReadDialogDpi(SDL_Window* dialog);

// Before it is shown: a dialog to the window manager (its window type; close button
// only where the box can be closed, nothing to resize, minimise or maximise), and a
// transient of its owner. Nothing where the display is not X11.
void MarkAsDialog(SDL_Window* dialog, SDL_Window* owner, bool closable);

}  // namespace user32sdl

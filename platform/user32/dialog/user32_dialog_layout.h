// Where a message box puts its parts, at a scale of the screen's text size to
// Windows' 96 dpi; pure, for any way of measuring text.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace user32sdl {

struct DialogRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

// The text's width in pixels as the dialog's font draws it.
using TextWidth = std::function<int(const std::string&)>;

struct DialogMeasures {
  double scale = 1.0;    // 1 at 96 dpi
  int lineHeight = 0;    // of the dialog's font, in pixels
  TextWidth textWidth;
  int captionWidth = 0;  // the caption as the window manager's title may need it
  int screenWidth = 0;
};

struct DialogLayout {
  int width = 0, height = 0;
  bool hasIcon = false;
  DialogRect icon;
  std::vector<std::string> lines;  // the text as wrapped, one line each
  int textX = 0, textY = 0;        // the first line's top-left corner
  int bandY = 0;                   // where the button band starts
  std::vector<DialogRect> buttons;
};

// The screen's text scale: the desktop's Xft.dpi setting where there is one (what
// toolkits scale by), else the screen's own dots per inch; in quarter steps, never
// below 1 (a small screen keeps Windows' sizes) nor above 4.
double DialogScale(double xftDpi, double screenDpi);

// The text's lines, each broken at spaces (or, for one long word, anywhere) so that
// none is wider than maxWidth.
std::vector<std::string> WrapText(const std::string& text, int maxWidth, const TextWidth& width);

// A box with the text beside an optional icon above a band of buttons, right
// aligned; wide enough for its title as well, so no window manager cuts it.
DialogLayout LayOutMessageBox(const std::string& text, bool hasIcon,
                              const std::vector<std::string>& buttonLabels, const DialogMeasures& measures);

// The index of the button at this point; -1 for none.
int ButtonAt(const DialogLayout& layout, int x, int y);

}  // namespace user32sdl

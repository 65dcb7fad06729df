// Implements the message box's layout: Windows' proportions at 96 dpi (12-pixel
// margins, a 32-pixel icon, 75 x 23 buttons 8 pixels apart on a band of their own),
// scaled. Not implemented: right-to-left reading order.
#include "platform/user32/dialog/user32_dialog_layout.h"

#include <algorithm>
#include <cmath>

namespace user32sdl {
namespace {

// Rounds each length on its own: 75 at scale 1.25 is 93.75, so 94.
int Scaled(double scale, int pixels) { return static_cast<int>(std::lround(pixels * scale)); }

// Breaks one paragraph (no line feed in it) into lines no wider than maxWidth.
void WrapParagraph(const std::string& paragraph, int maxWidth, const TextWidth& width,
                   std::vector<std::string>* lines) {
  std::string line;
  size_t at = 0;
  while (at < paragraph.size()) {
    const size_t space = paragraph.find(' ', at);
    const size_t end = space == std::string::npos ? paragraph.size() : space;
    const std::string word = paragraph.substr(at, end - at);
    // Two spaces in a row yield an empty word, which keeps the extra space inside a line.
    const std::string longer = line.empty() ? word : line + " " + word;
    // An empty line takes any word, even one too wide; the loop below then cuts it.
    if (width(longer) <= maxWidth || line.empty()) {
      line = longer;
    } else {
      lines->push_back(line);
      line = word;
    }
    // One word wider than the box is cut where it must be.
    while (width(line) > maxWidth && line.size() > 1) {
      // Looks for the longest prefix that fits but takes at least one character, so the loop ends
      // even where maxWidth is narrower than a single character.
      size_t fits = line.size() - 1;
      while (fits > 1 && width(line.substr(0, fits)) > maxWidth) --fits;
      lines->push_back(line.substr(0, fits));
      // The rest stays as the current line, so the next word can still join it.
      line = line.substr(fits);
    }
    at = end + 1;
  }
  // Also reached for an empty paragraph, which is how blank lines in the text survive.
  lines->push_back(line);
}

int WidestLine(const std::vector<std::string>& lines, const TextWidth& width) {
  int widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, width(line));
  return widest;
}

}  // namespace

double DialogScale(double xftDpi, double screenDpi) {
  const double dpi = xftDpi > 0 ? xftDpi : screenDpi;
  // Rounds to the nearest quarter: 110 dpi is 4.58 quarters, so 5, a scale of 1.25.
  const double quarters = std::round(dpi / 96.0 * 4.0) / 4.0;
  return std::clamp(quarters, 1.0, 4.0);
}

// Wraps each stretch between line feeds separately. The result has at least one line, and a
// trailing line feed adds an empty one.
std::vector<std::string> WrapText(const std::string& text, int maxWidth, const TextWidth& width) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (true) {
    const size_t feed = text.find('\n', at);
    WrapParagraph(text.substr(at, feed == std::string::npos ? std::string::npos : feed - at), maxWidth, width,
                  &lines);
    if (feed == std::string::npos) break;
    at = feed + 1;
  }
  return lines;
}

// Works in order of dependence: the text is wrapped first, its widest line and the buttons' total
// then set the box's width, and only after that can the buttons be placed from the right.
DialogLayout LayOutMessageBox(const std::string& text, bool hasIcon,
                              const std::vector<std::string>& buttonLabels, const DialogMeasures& m) {
  const double s = m.scale;
  const int margin = Scaled(s, 12);
  const int iconSize = Scaled(s, 32);
  const int iconGap = Scaled(s, 12);
  const int buttonGap = Scaled(s, 8);
  const int buttonHeight = Scaled(s, 23);
  const int labelPadding = Scaled(s, 12);
  DialogLayout layout;
  layout.hasIcon = hasIcon;

  // Windows keeps a message box to about five eighths of the screen's width.
  const int textLeft = margin + (hasIcon ? iconSize + iconGap : 0);
  // On a 1920-pixel screen at scale 1 with an icon, this is 1200 - 56 - 24 = 1120. The 120 floor
  // keeps the limit positive on a very narrow screen.
  const int maxTextWidth = std::max(Scaled(s, 120), m.screenWidth * 5 / 8 - textLeft - 2 * margin);
  layout.lines = WrapText(text, maxTextWidth, m.textWidth);
  const int textWidth = WidestLine(layout.lines, m.textWidth);
  const int textHeight = static_cast<int>(layout.lines.size()) * m.lineHeight;

  int buttonsWidth = 0;
  for (const std::string& label : buttonLabels) {
    const int width = std::max(Scaled(s, 75), m.textWidth(label) + 2 * labelPadding);
    layout.buttons.push_back({0, 0, width, buttonHeight});
    // Only buttons after the first add a gap: three of 75 make 241.
    buttonsWidth += width + (layout.buttons.size() > 1 ? buttonGap : 0);
  }

  // The taller of text and icon sets the height, and both are centred in it below.
  const int contentHeight = std::max(textHeight, hasIcon ? iconSize : 0);
  const int messageHeight = 2 * Scaled(s, 20) + contentHeight;
  const int bandHeight = buttonHeight + 2 * Scaled(s, 11);
  layout.width = std::max({textLeft + textWidth + 2 * margin, buttonsWidth + 2 * margin, m.captionWidth,
                           Scaled(s, 160)});
  layout.height = messageHeight + bandHeight;
  layout.bandY = messageHeight;

  const int contentTop = Scaled(s, 20);
  layout.icon = {margin, contentTop + (contentHeight - iconSize) / 2, iconSize, iconSize};
  layout.textX = textLeft;
  layout.textY = contentTop + (contentHeight - textHeight) / 2;

  // With a width of 300 and three buttons of 75, x runs 47, 130, 213, and the last ends at 288,
  // one margin from the edge.
  int x = layout.width - margin - buttonsWidth;
  for (DialogRect& button : layout.buttons) {
    button.x = x;
    button.y = layout.bandY + (bandHeight - buttonHeight) / 2;
    x += button.width + buttonGap;
  }
  return layout;
}

// Indices follow the order of buttonLabels; a point in the gap between two buttons gives -1.
int ButtonAt(const DialogLayout& layout, int x, int y) {
  for (size_t i = 0; i < layout.buttons.size(); ++i) {
    if (layout.buttons[i].Contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace user32sdl

/*
 * Checks the decisions behind the SDL message box as plain values: which buttons a type has, what
 * a key does, which icon and text are shown, the scale, and where everything is placed. None of
 * the tests creates a window. Buttons and keys are driven by tables whose rows each hold one input
 * and its expected answer. The layout tests replace real fonts with a fixed width per character,
 * so the expected pixels can be worked out by hand.
 */
#include "platform/user32/dialog/user32_message_box_sdl.h"

#include <gtest/gtest.h>

#include "platform/user32/dialog/user32_dialog_layout.h"
#include "platform/winapi/user32.h"

namespace user32sdl {
namespace {

struct ButtonsCase {
  UINT type;
  // In display order; the comparison fails on a different order as well as on a missing button.
  std::vector<int> ids;
  int cancel;  // what Esc and the close button answer; 0: neither ends the box
  int closed;  // what a window manager's close gives all the same
};

// The rows with an icon flag show that icon bits don't disturb the choice of buttons. Yes/No is
// the type where the last two columns differ: Esc gives 0, no answer, while a forced close gives
// IDNO.
TEST(MessageBoxButtons, GiveEachTypesButtonsCancelAndCloseResults) {
  const ButtonsCase cases[] = {
      {MB_OK, {IDOK}, IDOK, IDOK},
      {MB_OK | MB_ICONERROR, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_YESNO, {IDYES, IDNO}, 0, IDNO},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, 0, IDNO},
      {MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
  };
  for (const ButtonsCase& c : cases) {
    std::vector<int> ids;
    for (const MessageBoxButton& button : MessageBoxButtons(c.type)) ids.push_back(button.id);
    EXPECT_EQ(ids, c.ids) << "type " << c.type;
    EXPECT_EQ(MessageBoxCancelResult(c.type), c.cancel) << "type " << c.type;
    EXPECT_EQ(MessageBoxClosedResult(c.type), c.closed) << "type " << c.type;
  }
}

// The keyboard of a Windows message box, one row per key.
struct KeyCase {
  const char* what;
  UINT type;
  // Index into the type's buttons, counted from 0 in display order: for MB_YESNOCANCEL, 2 is
  // Cancel.
  int focused;
  SDL_Keycode key;
  bool shift;
  int focus;   // afterwards
  int result;  // 0: not answered yet
};

// A letter moves the focus as well as answering: N with the focus on Yes gives focus 1 and IDNO.
// Esc answers without moving it, so Cancel comes back with focus still 0. Moves wrap at both ends:
// back from 0 among three buttons lands on 2.
TEST(MessageBoxKey, AnswersAndMovesTheFocusAsWindowsDoes) {
  const KeyCase cases[] = {
      {"Y answers Yes", MB_YESNO, 0, SDLK_y, false, 0, IDYES},
      {"N answers No, wherever the focus is", MB_YESNO, 0, SDLK_n, false, 1, IDNO},
      {"Shift+N too", MB_YESNO, 0, SDLK_n, true, 1, IDNO},
      {"Enter presses the default button", MB_YESNO, 0, SDLK_RETURN, false, 0, IDYES},
      {"Enter presses the focused button", MB_YESNO, 1, SDLK_RETURN, false, 1, IDNO},
      {"keypad Enter", MB_YESNO, 1, SDLK_KP_ENTER, false, 1, IDNO},
      {"Space presses the focused button", MB_YESNO, 1, SDLK_SPACE, false, 1, IDNO},
      {"Tab moves on", MB_YESNO, 0, SDLK_TAB, false, 1, 0},
      {"Tab wraps round", MB_YESNO, 1, SDLK_TAB, false, 0, 0},
      {"Shift+Tab moves back, wrapping", MB_YESNOCANCEL, 0, SDLK_TAB, true, 2, 0},
      {"Right and Down move on", MB_YESNOCANCEL, 0, SDLK_RIGHT, false, 1, 0},
      {"Down", MB_YESNOCANCEL, 1, SDLK_DOWN, false, 2, 0},
      {"Left and Up move back", MB_YESNOCANCEL, 2, SDLK_LEFT, false, 1, 0},
      {"Up", MB_YESNOCANCEL, 0, SDLK_UP, false, 2, 0},
      {"Esc does nothing to Yes/No", MB_YESNO, 0, SDLK_ESCAPE, false, 0, 0},
      {"Esc answers Cancel", MB_YESNOCANCEL, 0, SDLK_ESCAPE, false, 0, IDCANCEL},
      {"Esc closes an OK box", MB_OK | MB_ICONERROR, 0, SDLK_ESCAPE, false, 0, IDOK},
      {"Enter on an OK box", MB_OK, 0, SDLK_RETURN, false, 0, IDOK},
      {"Y means nothing to an OK box", MB_OK, 0, SDLK_y, false, 0, 0},
      {"other letters do nothing", MB_YESNO, 1, SDLK_x, false, 1, 0},
      {"OK/Cancel has no letters", MB_OKCANCEL, 0, SDLK_c, false, 0, 0},
  };
  for (const KeyCase& c : cases) {
    const MessageBoxKeyOutcome outcome = MessageBoxKey(c.type, c.focused, c.key, c.shift);
    // The focus is checked on rows that answer too, not only on those that move it.
    EXPECT_EQ(outcome.focus, c.focus) << c.what;
    EXPECT_EQ(outcome.result, c.result) << c.what;
  }
}

// The icon is a value within a bit field, not a set of flags: MB_ICONEXCLAMATION (0x30) contains
// the bits of both MB_ICONERROR (0x10) and MB_ICONQUESTION (0x20), so testing single bits would
// confuse them.
TEST(MessageBoxIconKind, KeepsEveryKindTheQuestionIncluded) {
  EXPECT_EQ(MessageBoxIconKind(MB_OK | MB_ICONERROR), MessageBoxIcon::kError);
  EXPECT_EQ(MessageBoxIconKind(MB_OK | MB_ICONEXCLAMATION), MessageBoxIcon::kWarning);
  EXPECT_EQ(MessageBoxIconKind(MB_OK | MB_ICONINFORMATION), MessageBoxIcon::kInformation);
  EXPECT_EQ(MessageBoxIconKind(MB_YESNO | MB_ICONQUESTION), MessageBoxIcon::kQuestion);
  EXPECT_EQ(MessageBoxIconKind(MB_OK), MessageBoxIcon::kNone);
}

// A "\r\n" pair counts as one break: a single "\n" in the dialog, a single space in the fallback
// line.
TEST(MessageBoxText, DialogKeepsLinesAndFallbackIsOneLine) {
  const char* text = "Nemozem vytvorit.\r\nPravdepodobne nie.\r\nKoniec";
  EXPECT_EQ(MessageBoxDialogText(text), "Nemozem vytvorit.\nPravdepodobne nie.\nKoniec");
  EXPECT_EQ(MessageBoxFallbackLine("ERROR", text), "ERROR: Nemozem vytvorit. Pravdepodobne nie. Koniec");
  EXPECT_EQ(MessageBoxFallbackLine("Error", "Couldn't initialize\nMake sure"),
            "Error: Couldn't initialize Make sure");
  // A null caption becomes "Error" and a null text becomes empty, which leaves the space after the
  // colon.
  EXPECT_EQ(MessageBoxFallbackLine(nullptr, nullptr), "Error: ");
}

TEST(DriverShowsDialogs, OnlyWhereAPersonSeesTheWindows) {
  EXPECT_TRUE(DriverShowsDialogs("x11"));
  EXPECT_TRUE(DriverShowsDialogs("wayland"));
  EXPECT_FALSE(DriverShowsDialogs("offscreen"));
  EXPECT_FALSE(DriverShowsDialogs("dummy"));
  // A null driver name must be accepted and counts as no visible windows.
  EXPECT_FALSE(DriverShowsDialogs(nullptr));
}

// The first argument is the desktop's dpi, with 0 for unset, and 96 dpi is scale 1. So (120, 300)
// gives 120 / 96 = 1.25 and ignores the 300. The result is held between 1 and 4: 72 / 96 = 0.75 is
// raised to 1, and 2000 / 96, over 20, is cut to 4. Quarters are exact in a double, so EXPECT_EQ
// is enough.
TEST(DialogScale, FollowsTheDesktopsDpiInQuarterSteps) {
  EXPECT_EQ(DialogScale(0, 96), 1.0);
  EXPECT_EQ(DialogScale(192, 96), 2.0);   // the desktop's setting wins over the screen's size
  EXPECT_EQ(DialogScale(0, 192), 2.0);    // else the screen's own dpi
  EXPECT_EQ(DialogScale(120, 300), 1.25);
  EXPECT_EQ(DialogScale(0, 72), 1.0);     // never smaller than Windows' sizes
  EXPECT_EQ(DialogScale(0, 2000), 4.0);
}

// Every character 10 pixels wide: the layout's arithmetic in plain numbers.
int TenPerCharacter(const std::string& text) { return static_cast<int>(text.size()) * 10; }

// Text and line height grow with the scale while the screen stays 1280 wide: "Yes" measures 30 at
// scale 1 and 60 at scale 2.
DialogMeasures Measures(double scale) {
  DialogMeasures measures;
  measures.scale = scale;
  measures.lineHeight = static_cast<int>(15 * scale);
  // scale is captured by value, since the function object outlives this call.
  measures.textWidth = [scale](const std::string& text) { return static_cast<int>(TenPerCharacter(text) * scale); };
  measures.screenWidth = 1280;
  return measures;
}

TEST(WrapText, BreaksAtSpacesAndCutsAWordLongerThanTheLine) {
  // "one two" is 7 characters, exactly 70 pixels, so a line may fill the limit. The space at the
  // break belongs to neither line.
  EXPECT_EQ(WrapText("one two three", 70, TenPerCharacter), (std::vector<std::string>{"one two", "three"}));
  EXPECT_EQ(WrapText("a\n\nb", 70, TenPerCharacter), (std::vector<std::string>{"a", "", "b"}));
  // With no space to break at, 40 pixels hold four characters, so ten split into 4, 4 and 2.
  EXPECT_EQ(WrapText("abcdefghij", 40, TenPerCharacter), (std::vector<std::string>{"abcd", "efgh", "ij"}));
}

TEST(LayOutMessageBox, PutsTextBesideTheIconAndButtonsRightAlignedBelow) {
  const DialogLayout layout = LayOutMessageBox("first line\nsecond", true, {"Yes", "No"}, Measures(1));
  EXPECT_EQ(layout.lines, (std::vector<std::string>{"first line", "second"}));
  EXPECT_EQ(layout.icon.width, 32);
  EXPECT_GE(layout.textX, layout.icon.x + layout.icon.width);
  ASSERT_EQ(layout.buttons.size(), 2u);
  EXPECT_EQ(layout.buttons[0].width, 75);
  EXPECT_EQ(layout.buttons[0].height, 23);
  EXPECT_LT(layout.buttons[0].x + layout.buttons[0].width, layout.buttons[1].x);
  // The last button ends 12 pixels short of the right edge.
  EXPECT_EQ(layout.buttons[1].x + layout.buttons[1].width, layout.width - 12);
  EXPECT_GE(layout.buttons[0].y, layout.bandY);
  EXPECT_LE(layout.buttons[0].y + layout.buttons[0].height, layout.height);
  // Two lines of 15 pixels each have to end above the button band.
  EXPECT_LE(layout.textY + 2 * 15, layout.bandY);
  EXPECT_EQ(ButtonAt(layout, layout.buttons[1].x + 1, layout.buttons[1].y + 1), 1);
  // One pixel left of No lies in the gap the buttons keep between them, so it hits neither: -1.
  EXPECT_EQ(ButtonAt(layout, layout.buttons[1].x - 1, layout.buttons[1].y + 1), -1);
}

// Doubling has to be exact, not merely close: the text is 150 pixels wide at scale 1 and 300 at
// scale 2, and the fixed sizes must follow by the same factor.
TEST(LayOutMessageBox, ScalesEveryPartAndLeavesRoomForTheCaption) {
  const DialogLayout one = LayOutMessageBox("Cela obrazovka?", true, {"Yes", "No"}, Measures(1));
  const DialogLayout two = LayOutMessageBox("Cela obrazovka?", true, {"Yes", "No"}, Measures(2));
  EXPECT_EQ(two.width, 2 * one.width);
  EXPECT_EQ(two.height, 2 * one.height);
  EXPECT_EQ(two.buttons[1].x, 2 * one.buttons[1].x);
  DialogMeasures withCaption = Measures(1);
  withCaption.captionWidth = 900;
  // 900 is more than the 800 pixels that bound wrapped text here, so the caption may widen the box
  // past that limit.
  EXPECT_EQ(LayOutMessageBox("Cela obrazovka?", true, {"Yes", "No"}, withCaption).width, 900);
  // A long text wraps within five eighths of the screen.
  const DialogLayout wide = LayOutMessageBox(std::string(300, 'x'), false, {"OK"}, Measures(1));
  // 300 characters need 3000 pixels against a limit of 1280 * 5 / 8 = 800, and without a space the
  // word itself has to be cut.
  EXPECT_LE(wide.width, 1280 * 5 / 8);
  EXPECT_GT(wide.lines.size(), 1u);
}

}  // namespace
}  // namespace user32sdl

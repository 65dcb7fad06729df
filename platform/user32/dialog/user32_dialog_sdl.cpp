// Implements the message box's window: an SDL window of our own, drawn in software
// into its window surface, or on native Wayland (where SDL has none) into buffers of
// ours on its Wayland surface; never through OpenGL: the device's GL context stays the
// current one. With Windows' keyboard (MessageBoxKey), buttons pressed by a click
// released over them, the focus drawn as a blue border and a dotted rectangle, and
// SIGTERM ending it. While it is up, the owner's input is dropped, as Windows
// disables the owner, and everything else that arrives for the program's windows
// is kept for its queue. Not implemented: hover highlighting, accessibility, input
// methods (the box takes no text).
#include "platform/user32/dialog/user32_dialog_sdl.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/user32/dialog/user32_dialog_font.h"
#include "platform/user32/dialog/user32_dialog_layout.h"
#include "platform/user32/dialog/user32_dialog_wayland.h"
#include "platform/user32/dialog/user32_message_box_sdl.h"
#include "platform/user32/standin_window.h"
#include "platform/user32/user32_internal_sdl.h"

namespace user32sdl {
namespace {

constexpr Uint32 kPollMs = 10;  // between looks at the queue: how soon a key or SIGTERM is seen
constexpr int kTextPixels = 12;      // Windows' 9-point text at 96 dpi

constexpr Uint32 kMessageColour = 0xFFFFFF;
constexpr Uint32 kBandColour = 0xF0F0F0;
constexpr Uint32 kTextColour = 0x000000;
constexpr Uint32 kButtonFace = 0xE1E1E1;
constexpr Uint32 kButtonBorder = 0xADADAD;
constexpr Uint32 kPressedFace = 0xCCE4F7;
constexpr Uint32 kFocusBorder = 0x0078D7;

struct WindowDeleter {
  void operator()(SDL_Window* window) const { StandInDestroySdlWindow(window); }
};
struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Latin-1 (the program's ANSI text) to the UTF-8 that SDL's window title takes.
std::string Utf8FromLatin1(const std::string& text) {
  std::string utf8;
  for (unsigned char c : text) {
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

int Coverage(double signedDistance) { return static_cast<int>(std::clamp(0.5 - signedDistance, 0.0, 1.0) * 255); }

double DistanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

void FillRect(SDL_Surface* surface, const DialogRect& rect, Uint32 rgb) {
  SDL_Rect r{rect.x, rect.y, rect.width, rect.height};
  SDL_FillRect(surface, &r, SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

void FrameRect(SDL_Surface* surface, const DialogRect& rect, int thickness, Uint32 rgb) {
  FillRect(surface, {rect.x, rect.y, rect.width, thickness}, rgb);
  FillRect(surface, {rect.x, rect.y + rect.height - thickness, rect.width, thickness}, rgb);
  FillRect(surface, {rect.x, rect.y, thickness, rect.height}, rgb);
  FillRect(surface, {rect.x + rect.width - thickness, rect.y, thickness, rect.height}, rgb);
}

// Windows' focus rectangle: every other pixel along the edge.
void DottedRect(SDL_Surface* surface, const DialogRect& rect, Uint32 rgb) {
  for (int x = rect.x; x < rect.x + rect.width; x += 2) {
    BlendPixel(surface, x, rect.y, rgb, 255);
    BlendPixel(surface, x, rect.y + rect.height - 1, rgb, 255);
  }
  for (int y = rect.y; y < rect.y + rect.height; y += 2) {
    BlendPixel(surface, rect.x, y, rgb, 255);
    BlendPixel(surface, rect.x + rect.width - 1, y, rgb, 255);
  }
}

// A shape given by its signed distance at a point (negative inside), smoothed.
template <typename Distance>
void FillShape(SDL_Surface* surface, const DialogRect& box, Uint32 rgb, Distance distance) {
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) BlendPixel(surface, x, y, rgb, Coverage(distance(x + 0.5, y + 0.5)));
  }
}

class MessageBoxWindow {
 public:
  MessageBoxWindow(const MessageDialog& dialog, SDL_Window* owner) : dialog_(dialog), owner_(owner) {}

  bool Open();
  int Run();

 private:
  bool LayOut(double scale);
  void Place();
  void Draw();
  void DrawIcon(SDL_Surface* canvas);
  void DrawButton(SDL_Surface* canvas, size_t index);
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void HandleButton(const SDL_MouseButtonEvent& button);
  void KeepForTheQueue(const SDL_Event& event);
  void GiveFocusBack();
  bool OpenOnWayland();

  const MessageDialog& dialog_;
  SDL_Window* owner_;
  std::unique_ptr<WaylandPicture> wayland_;  // on native Wayland: where the box is drawn
  WindowPtr window_;                         // destroyed first: the buffers outlive its surface
  int canvasWidth_ = 0;                      // the window's size in pixels
  int canvasHeight_ = 0;
  int pixelsPerPoint_ = 1;  // the output's scale on Wayland: the screen's size is in points
  Uint32 windowId_ = 0;
  DialogFont font_;
  DialogFont symbolFont_;
  DialogLayout layout_;
  double scale_ = 1;
  std::vector<MessageBoxButton> buttons_;
  int focus_ = 0;
  int pressed_ = -1;  // the button a mouse press began on
  int result_ = 0;
  std::vector<SDL_Event> kept_;
};

bool MessageBoxWindow::Open() {
  buttons_ = MessageBoxButtons(dialog_.type);
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool wayland = driver != nullptr && std::strcmp(driver, "wayland") == 0;
  // On Wayland the window's pixels are the output's: its size in pixels tells the scale.
  window_.reset(SDL_CreateWindow(Utf8FromLatin1(dialog_.caption).c_str(), SDL_WINDOWPOS_UNDEFINED,
                                 SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                 SDL_WINDOW_HIDDEN | (wayland ? SDL_WINDOW_ALLOW_HIGHDPI : 0)));
  if (window_ == nullptr) return false;
  windowId_ = SDL_GetWindowID(window_.get());
  const DialogDpi dpi = ReadDialogDpi(window_.get());
  if (!LayOut(DialogScale(dpi.xft, dpi.screen))) return false;
  SDL_SetWindowSize(window_.get(), layout_.width, layout_.height);
  canvasWidth_ = layout_.width;
  canvasHeight_ = layout_.height;
  if (wayland) return OpenOnWayland();
  Place();
  MarkAsDialog(window_.get(), owner_, MessageBoxCancelResult(dialog_.type) != 0);
  if (owner_ != nullptr) SDL_SetWindowModalFor(window_.get(), owner_);
  // The dialog's window is on SDL's connection, as the program's are: whatever the
  // program asked of its windows (shown, raised) is done before the dialog maps,
  // so without a window manager the dialog still maps above them.
  for (WindowRecord* window : AllWindows()) {
    if (window->sdl == nullptr) continue;
    FinishPendingRequests(window->sdl);
    break;
  }
  // The surface is a plain image SDL sends to the server; as an OpenGL texture it
  // would make a GL context of SDL's own current on this thread.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  SDL_ShowWindow(window_.get());
  if (SDL_GetWindowSurface(window_.get()) == nullptr) return false;
  Draw();
  // The keyboard: from the window manager through this, or without one from SDL,
  // which focuses a window it shows where nothing else would.
  SDL_RaiseWindow(window_.get());
  return true;
}

// The compositor places the box: on its owner where it honours the owner as the
// toplevel's parent (which needs both shown), else where it puts new windows. The
// scale is the output's, known once the window is shown: the box is laid out again
// at that scale, in pixels, and its size in the output's units set from it.
bool MessageBoxWindow::OpenOnWayland() {
  SDL_ShowWindow(window_.get());
  wayland_ = std::make_unique<WaylandPicture>();
  if (!wayland_->Open(window_.get())) return false;
  if (owner_ != nullptr && (SDL_GetWindowFlags(owner_) & SDL_WINDOW_SHOWN)) {
    SDL_SetWindowModalFor(window_.get(), owner_);
  }
  int width = 0, height = 0, pixelWidth = 0, pixelHeight = 0;
  SDL_GetWindowSize(window_.get(), &width, &height);
  SDL_GetWindowSizeInPixels(window_.get(), &pixelWidth, &pixelHeight);
  const int outputScale = width > 0 ? std::max(1, (pixelWidth + width / 2) / width) : 1;
  if (outputScale > 1) {
    pixelsPerPoint_ = outputScale;
    if (!LayOut(scale_ * outputScale)) return false;
    // A buffer is a whole number of the scale's pixels each way.
    SDL_SetWindowSize(window_.get(), (layout_.width + outputScale - 1) / outputScale,
                      (layout_.height + outputScale - 1) / outputScale);
    SDL_GetWindowSizeInPixels(window_.get(), &pixelWidth, &pixelHeight);
  }
  canvasWidth_ = std::max(layout_.width, pixelWidth);
  canvasHeight_ = std::max(layout_.height, pixelHeight);
  Draw();
  SDL_RaiseWindow(window_.get());
  return true;
}

bool MessageBoxWindow::LayOut(double scale) {
  scale_ = scale;
  if (!font_.Open(static_cast<int>(std::lround(kTextPixels * scale)))) return false;
  if (!symbolFont_.Open(static_cast<int>(std::lround(24 * scale)))) return false;
  DialogMeasures measures;
  measures.scale = scale;
  measures.lineHeight = font_.LineHeight();
  measures.textWidth = [this](const std::string& text) { return font_.Width(text); };
  // The window manager's title font is not ours to know: room for the caption in
  // a bold face a little larger than the text's, and for three title-bar buttons.
  measures.captionWidth = font_.Width(dialog_.caption) * 5 / 4 + static_cast<int>(std::lround(110 * scale));
  SDL_Rect screen{0, 0, 1024, 768};
  SDL_GetDisplayBounds(owner_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(owner_)) : 0, &screen);
  measures.screenWidth = screen.w * pixelsPerPoint_;
  std::vector<std::string> labels;
  for (const MessageBoxButton& button : buttons_) labels.push_back(button.label);
  layout_ = LayOutMessageBox(dialog_.text, MessageBoxIconKind(dialog_.type) != MessageBoxIcon::kNone, labels,
                             measures);
  return true;
}

// Centred on the owner where there is one, else on the screen; kept on the screen.
void MessageBoxWindow::Place() {
  SDL_Rect area{0, 0, 0, 0};
  SDL_GetDisplayBounds(owner_ != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(owner_)) : 0, &area);
  SDL_Rect screen = area;
  if (owner_ != nullptr && (SDL_GetWindowFlags(owner_) & SDL_WINDOW_SHOWN)) {
    TrueClientGeometry(owner_, &area.x, &area.y, &area.w, &area.h);
  }
  int x = area.x + (area.w - layout_.width) / 2;
  int y = area.y + (area.h - layout_.height) / 2;
  x = std::clamp(x, screen.x, std::max(screen.x, screen.x + screen.w - layout_.width));
  y = std::clamp(y, screen.y, std::max(screen.y, screen.y + screen.h - layout_.height));
  SDL_SetWindowPosition(window_.get(), x, y);
}

void MessageBoxWindow::DrawIcon(SDL_Surface* canvas) {
  const DialogRect& box = layout_.icon;
  const double cx = box.x + box.width / 2.0, cy = box.y + box.height / 2.0, r = box.width / 2.0;
  const double stroke = 1.6 * scale_;
  switch (MessageBoxIconKind(dialog_.type)) {
    case MessageBoxIcon::kError: {
      FillShape(canvas, box, 0xE81123, [&](double x, double y) { return std::hypot(x - cx, y - cy) - r; });
      const double arm = r * 0.42;
      FillShape(canvas, box, 0xFFFFFF, [&](double x, double y) {
        return std::min(DistanceToSegment(x, y, cx - arm, cy - arm, cx + arm, cy + arm),
                        DistanceToSegment(x, y, cx - arm, cy + arm, cx + arm, cy - arm)) - stroke;
      });
      return;
    }
    case MessageBoxIcon::kWarning: {
      // A triangle standing on the box's bottom edge: the distance to its three sides.
      const double top = box.y + 1.5 * scale_, bottom = box.y + box.height - 1.5 * scale_;
      const double half = (bottom - top) / std::sqrt(3.0);
      FillShape(canvas, box, 0xFFB900, [&](double x, double y) {
        const double side = (std::abs(x - cx) * (bottom - top) - (y - top) * half) / std::hypot(bottom - top, half);
        return std::max(side, y - bottom);
      });
      symbolFont_.DrawCentred(canvas, static_cast<int>(cx), static_cast<int>(top + (bottom - top) * 0.62), '!', 0x000000);
      return;
    }
    case MessageBoxIcon::kInformation:
    case MessageBoxIcon::kQuestion: {
      FillShape(canvas, box, 0x0078D7, [&](double x, double y) { return std::hypot(x - cx, y - cy) - r; });
      const char symbol = MessageBoxIconKind(dialog_.type) == MessageBoxIcon::kQuestion ? '?' : 'i';
      symbolFont_.DrawCentred(canvas, static_cast<int>(cx), static_cast<int>(cy), symbol, 0xFFFFFF);
      return;
    }
    case MessageBoxIcon::kNone: return;
  }
}

void MessageBoxWindow::DrawButton(SDL_Surface* canvas, size_t index) {
  const DialogRect& rect = layout_.buttons[index];
  const bool focused = static_cast<int>(index) == focus_;
  const int line = std::max(1, static_cast<int>(std::lround(scale_)));
  FillRect(canvas, rect, static_cast<int>(index) == pressed_ ? kPressedFace : kButtonFace);
  FrameRect(canvas, rect, focused ? 2 * line : line, focused ? kFocusBorder : kButtonBorder);
  const std::string label = buttons_[index].label;
  const int textX = rect.x + (rect.width - font_.Width(label)) / 2;
  const int textY = rect.y + (rect.height - font_.LineHeight()) / 2;
  font_.Draw(canvas, textX, textY, label, kTextColour);
  // The letter that presses it, underlined as Windows marks "&Yes".
  if (buttons_[index].mnemonic != 0) {
    const int underlineY = textY + font_.Ascent() + line;
    FillRect(canvas, {textX, underlineY, font_.Width(label.substr(0, 1)), line}, kTextColour);
  }
  if (focused) {
    const int inset = 4 * line;
    DottedRect(canvas, {rect.x + inset, rect.y + inset, rect.width - 2 * inset, rect.height - 2 * inset}, kTextColour);
  }
}

void MessageBoxWindow::Draw() {
  SDL_Surface* target = wayland_ != nullptr ? nullptr : SDL_GetWindowSurface(window_.get());
  if (wayland_ == nullptr && target == nullptr) return;
  SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(0, canvasWidth_, canvasHeight_, 32, SDL_PIXELFORMAT_ARGB8888));
  if (canvas == nullptr) return;
  FillRect(canvas.get(), {0, 0, canvasWidth_, layout_.bandY}, kMessageColour);
  FillRect(canvas.get(), {0, layout_.bandY, canvasWidth_, canvasHeight_ - layout_.bandY}, kBandColour);
  if (layout_.hasIcon) DrawIcon(canvas.get());
  for (size_t i = 0; i < layout_.lines.size(); ++i) {
    font_.Draw(canvas.get(), layout_.textX, layout_.textY + static_cast<int>(i) * font_.LineHeight(), layout_.lines[i],
               kTextColour);
  }
  for (size_t i = 0; i < layout_.buttons.size(); ++i) DrawButton(canvas.get(), i);
  if (wayland_ != nullptr) {
    wayland_->Show(canvas.get());
    return;
  }
  SDL_BlitSurface(canvas.get(), nullptr, target, nullptr);
  SDL_UpdateWindowSurface(window_.get());
}

bool IsInput(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL: return true;
    default: return false;
  }
}

void MessageBoxWindow::KeepForTheQueue(const SDL_Event& event) {
  if (!IsInput(event)) kept_.push_back(event);
}

void MessageBoxWindow::HandleKey(const SDL_KeyboardEvent& key) {
  // A key held since before the box (or over the box before it) answers nothing.
  if (key.repeat != 0) return;
  const MessageBoxKeyOutcome outcome =
      MessageBoxKey(dialog_.type, focus_, key.keysym.sym, (key.keysym.mod & KMOD_SHIFT) != 0);
  const bool moved = outcome.focus != focus_;
  focus_ = outcome.focus;
  result_ = outcome.result;
  if (moved && result_ == 0) Draw();
}

// A click presses a button when it is let go over the button it began on.
void MessageBoxWindow::HandleButton(const SDL_MouseButtonEvent& button) {
  if (button.button != SDL_BUTTON_LEFT) return;
  const int at = ButtonAt(layout_, button.x, button.y);
  if (button.type == SDL_MOUSEBUTTONDOWN) {
    pressed_ = at;
    if (at >= 0) focus_ = at;
  } else {
    if (at >= 0 && at == pressed_) result_ = buttons_[at].id;
    pressed_ = -1;
  }
  if (result_ == 0) Draw();
}

void MessageBoxWindow::Handle(const SDL_Event& event) {
  if (SdlEventWindowId(event) != windowId_) return KeepForTheQueue(event);
  switch (event.type) {
    case SDL_KEYDOWN: return HandleKey(event.key);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return HandleButton(event.button);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) result_ = MessageBoxClosedResult(dialog_.type);
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) Draw();
      return;
    default: return;
  }
}

// Windows gives the keyboard back to the owner as the box goes.
void MessageBoxWindow::GiveFocusBack() {
  if (owner_ != nullptr && (SDL_GetWindowFlags(owner_) & SDL_WINDOW_SHOWN)) GiveInputFocus(owner_);
}

// Polled, not waited for: SDL 2.26's wait wakes itself by sending an event to a
// window (here the box) over a second connection, which can reach the server after
// the box is destroyed, and Xlib ends the process on that BadWindow.
int MessageBoxWindow::Run() {
  while (result_ == 0 && !TerminateRequested()) {
    SDL_PumpEvents();
    SDL_Event event;
    while (result_ == 0 && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(event);
    if (result_ == 0) SDL_Delay(kPollMs);
  }
  // What came after the answer stays in order behind what was kept.
  SDL_Event later;
  while (SDL_PeepEvents(&later, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    if (SdlEventWindowId(later) != windowId_) kept_.push_back(later);
  }
  window_.reset();
  wayland_.reset();  // its buffers outlive the surface they were on
  GiveFocusBack();
  if (!kept_.empty()) SDL_PeepEvents(kept_.data(), static_cast<int>(kept_.size()), SDL_ADDEVENT, 0, 0);
  return TerminateRequested() ? 0 : result_;
}

}  // namespace

int ShowMessageDialog(const MessageDialog& dialog, SDL_Window* owner) {
  MessageBoxWindow box(dialog, owner);
  if (!box.Open()) return 0;
  return box.Run();
}

}  // namespace user32sdl

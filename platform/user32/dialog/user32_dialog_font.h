// The message box's font: DejaVu Sans (or the machine's sans-serif face where it is
// missing), found through fontconfig and drawn with FreeType onto ARGB8888 surfaces.
#pragma once

#include <SDL_surface.h>

#include <string>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace user32sdl {

// Mixes rgb into one ARGB8888 pixel by coverage (0-255); outside the surface, nothing.
void BlendPixel(SDL_Surface* surface, int x, int y, Uint32 rgb, int coverage);

class DialogFont {
 public:
  DialogFont() = default;
  DialogFont(const DialogFont&) = delete;
  DialogFont& operator=(const DialogFont&) = delete;
  ~DialogFont();

  // False when no font could be found or loaded.
  bool Open(int pixelSize);
  int LineHeight() const { return lineHeight_; }
  int Ascent() const { return ascent_; }
  // Text is in the program's ANSI code page, taken as Latin-1.
  int Width(const std::string& text) const;
  // Draws with the top of the line at y.
  void Draw(SDL_Surface* surface, int x, int y, const std::string& text, Uint32 rgb) const;
  // Draws one character with the middle of its ink at (x, y): the icons' symbols.
  void DrawCentred(SDL_Surface* surface, int x, int y, char c, Uint32 rgb) const;

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int lineHeight_ = 0;
  int ascent_ = 0;
};

}  // namespace user32sdl

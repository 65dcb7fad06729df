// Implements the message box's font over fontconfig and FreeType: one face, found
// once per process, loaded per dialog and let go with it. Not implemented: kerning,
// code pages other than Latin-1, fallback faces for characters the face lacks.
#include "platform/user32/dialog/user32_dialog_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace user32sdl {
namespace {

// The same face wherever the program runs: the one the package lists install,
// whatever the desktop's own default is.
constexpr const char* kFaceName = "DejaVu Sans";

// An empty path means no face was found; index picks the face inside a file that holds several.
struct FontFile {
  std::string path;
  int index = 0;
};

FontFile FindFontFile() {
  FontFile found;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFaceName));
  if (pattern == nullptr) return found;
  // Fontconfig expects both substitutions before a match: the first applies the configuration's
  // rules, the second fills in what the pattern leaves unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* file = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    // The string belongs to the match, so it is copied before the pattern is destroyed.
    found.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return found;
}

const FontFile& TheFontFile() {
  // The search runs on the first call only, and a failed one is kept too: its empty path makes
  // each later Open return false.
  static const FontFile file = FindFontFile();
  return file;
}

Uint32 Channel(Uint32 rgb, int shift) { return (rgb >> shift) & 0xFF; }

// Weighted average of one channel, rounded to nearest by the 127. Channel 200 under 100 at
// coverage 64 gives (38200 + 6400 + 127) / 255 = 175. Coverage must be within 0-255, or the
// unsigned arithmetic wraps; BlendPixel sees to that.
Uint32 Mix(Uint32 under, Uint32 over, int coverage, int shift) {
  return (Channel(under, shift) * (255 - coverage) + Channel(over, shift) * coverage + 127) / 255;
}

}  // namespace

void BlendPixel(SDL_Surface* surface, int x, int y, Uint32 rgb, int coverage) {
  if (x < 0 || y < 0 || x >= surface->w || y >= surface->h || coverage <= 0) return;
  if (coverage > 255) coverage = 255;
  // The pitch counts bytes, so the row is found on a byte pointer before x is added in pixels.
  Uint32* pixel = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch) + x;
  const Uint32 under = *pixel;
  *pixel = 0xFF000000u | Mix(under, rgb, coverage, 16) << 16 | Mix(under, rgb, coverage, 8) << 8 |
           Mix(under, rgb, coverage, 0);
}

DialogFont::~DialogFont() {
  // The face goes first: closing the library frees its faces as well, and the face would then be
  // freed twice.
  if (face_ != nullptr) FT_Done_Face(face_);
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

bool DialogFont::Open(int pixelSize) {
  const FontFile& file = TheFontFile();
  if (file.path.empty() || FT_Init_FreeType(&library_) != 0) return false;
  if (FT_New_Face(library_, file.path.c_str(), file.index, &face_) != 0) {
    face_ = nullptr;
    return false;
  }
  if (FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize)) != 0) return false;
  // FreeType's metrics are in 64ths of a pixel; adding 63 rounds up, so 912 (14.25 pixels) becomes
  // 15.
  ascent_ = static_cast<int>((face_->size->metrics.ascender + 63) >> 6);
  lineHeight_ = static_cast<int>((face_->size->metrics.height + 63) >> 6);
  return true;
}

// Advances are summed in 64ths and rounded up once, so errors don't build up per character. The
// hinting target is the one Draw uses, and both skip a character that fails to load.
int DialogFont::Width(const std::string& text) const {
  long width = 0;
  for (unsigned char c : text) {
    if (FT_Load_Char(face_, c, FT_LOAD_TARGET_LIGHT) == 0) width += face_->glyph->advance.x;
  }
  return static_cast<int>((width + 63) >> 6);
}

namespace {

void DrawBitmap(SDL_Surface* surface, int left, int top, const FT_Bitmap& bitmap, Uint32 rgb) {
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const unsigned char* coverage = bitmap.buffer + row * bitmap.pitch;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      BlendPixel(surface, left + static_cast<int>(column), top + static_cast<int>(row), rgb, coverage[column]);
    }
  }
}

}  // namespace

void DialogFont::DrawCentred(SDL_Surface* surface, int x, int y, char c, Uint32 rgb) const {
  if (FT_Load_Char(face_, static_cast<unsigned char>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return;
  const FT_Bitmap& bitmap = face_->glyph->bitmap;
  // Centres the bitmap itself, without baseline or bearings: one 7 pixels wide at x 50 covers 47
  // to 53.
  DrawBitmap(surface, x - static_cast<int>(bitmap.width) / 2, y - static_cast<int>(bitmap.rows) / 2, bitmap, rgb);
}

void DialogFont::Draw(SDL_Surface* surface, int x, int y, const std::string& text, Uint32 rgb) const {
  // The pen stays in 64ths, and only each glyph's position is rounded: from x 10, an advance of
  // 410 puts it at 1050, drawn at pixel 16.
  long pen = static_cast<long>(x) << 6;
  const int baseline = y + ascent_;
  for (unsigned char c : text) {
    if (FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) continue;
    const FT_GlyphSlot glyph = face_->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int left = static_cast<int>((pen + 32) >> 6) + glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline while y grows downwards, hence the subtraction.
    DrawBitmap(surface, left, baseline - glyph->bitmap_top, bitmap, rgb);
    pen += glyph->advance.x;
  }
}

}  // namespace user32sdl

#include "gfx/image_png.h"

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

namespace d3dx {
namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct Source {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  Source* source = static_cast<Source*>(png_get_io_ptr(png));
  if (count > source->size - source->offset) png_error(png, "truncated");
  std::memcpy(out, source->data + source->offset, count);
  source->offset += count;
}

// libpng's error handler must not return; it jumps back to the stage's setjmp.
void JumpOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

struct Decoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  Source source{};

  ~Decoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

bool ReadInfoStage(Decoder* d) {
  if (setjmp(png_jmpbuf(d->png))) return false;
  png_set_read_fn(d->png, &d->source, ReadFromMemory);
  png_read_info(d->png, d->info);
  return true;
}

// Every layout becomes 8-bit RGBA.
bool SetTransformsStage(Decoder* d) {
  if (setjmp(png_jmpbuf(d->png))) return false;
  png_set_expand(d->png);
  png_set_strip_16(d->png);
  png_set_gray_to_rgb(d->png);
  png_set_add_alpha(d->png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(d->png);
  png_read_update_info(d->png, d->info);
  return png_get_rowbytes(d->png, d->info) == png_get_image_width(d->png, d->info) * 4;
}

bool ReadRowsStage(Decoder* d, png_bytepp rows) {
  if (setjmp(png_jmpbuf(d->png))) return false;
  png_read_image(d->png, rows);
  png_read_end(d->png, nullptr);
  return true;
}

void FillHeader(const Decoder& d, ImageHeader* header) {
  png_byte type = png_get_color_type(d.png, d.info);
  header->kind = ImageKind::Png;
  header->width = png_get_image_width(d.png, d.info);
  header->height = png_get_image_height(d.png, d.info);
  header->hasAlpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(d.png, d.info, PNG_INFO_tRNS);
  header->grey = !(type & PNG_COLOR_MASK_COLOR);
  header->bitsPerPixel = png_get_bit_depth(d.png, d.info) * png_get_channels(d.png, d.info);
}

DecodeStatus OpenAndCheck(Decoder* d, const uint8_t* data, size_t size, ImageHeader* header) {
  if (!IsPng(data, size)) return DecodeStatus::Corrupt;
  d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpOnError, IgnoreWarning);
  if (!d->png) return DecodeStatus::OutOfMemory;
  d->info = png_create_info_struct(d->png);
  if (!d->info) return DecodeStatus::OutOfMemory;
  d->source = Source{data, size, 0};
  if (!ReadInfoStage(d)) return DecodeStatus::Corrupt;
  FillHeader(*d, header);
  if (!WithinDecodeBudget(header->width, header->height)) return DecodeStatus::TooLarge;
  return DecodeStatus::Ok;
}

}  // namespace

bool IsPng(const uint8_t* data, size_t size) {
  return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

DecodeStatus ReadPngHeader(const uint8_t* data, size_t size, ImageHeader* header) {
  Decoder d;
  return OpenAndCheck(&d, data, size, header);
}

DecodeStatus DecodePng(const uint8_t* data, size_t size, Image* image) {
  Decoder d;
  ImageHeader header;
  DecodeStatus status = OpenAndCheck(&d, data, size, &header);
  if (status != DecodeStatus::Ok) return status;
  if (!SetTransformsStage(&d)) return DecodeStatus::Corrupt;
  status = AllocateImage(header.width, header.height, image);
  if (status != DecodeStatus::Ok) return status;
  std::vector<png_bytep> rows;
  try {
    rows.resize(header.height);
  } catch (const std::bad_alloc&) {
    return DecodeStatus::OutOfMemory;
  }
  for (uint32_t y = 0; y < header.height; ++y) rows[y] = image->Pixel(0, y);
  return ReadRowsStage(&d, rows.data()) ? DecodeStatus::Ok : DecodeStatus::Corrupt;
}

}  // namespace d3dx

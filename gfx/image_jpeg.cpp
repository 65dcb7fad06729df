#include "gfx/image_jpeg.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first

#include <jpeglib.h>
#include <jerror.h>

namespace d3dx {
namespace {

// libjpeg reports errors through error_exit, which must not return: we jump back to
// the setjmp of the stage that called into libjpeg. Only plain C data lives in the
// frames in between, so nothing skips a destructor.
struct ErrorTrap {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

void JumpOnError(j_common_ptr cinfo) {
  longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1);
}

// Warnings mean damaged data (a truncated file shows as premature end of data and
// would otherwise decode as grey); a few harmless ones are let through.
void JumpOnDamage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  switch (cinfo->err->msg_code) {
    case JWRN_JFIF_MAJOR:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
      return;
    default:
      JumpOnError(cinfo);
  }
}

void Silent(j_common_ptr) {}

// Each progressive scan is a pass over the whole image, and nothing in the format
// bounds their number: a hostile file could keep the decoder busy for minutes. Real
// encoders write a dozen or so.
void StopEndlessScans(j_common_ptr cinfo) {
  auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (dinfo->input_scan_number > int(kMaxJpegScans)) JumpOnError(cinfo);
}

struct Decoder {
  jpeg_decompress_struct cinfo;
  ErrorTrap trap;
  jpeg_progress_mgr progress;
};

bool CreateStage(Decoder* d) {
  d->cinfo.err = jpeg_std_error(&d->trap.manager);
  d->trap.manager.error_exit = JumpOnError;
  d->trap.manager.emit_message = JumpOnDamage;
  d->trap.manager.output_message = Silent;
  if (setjmp(d->trap.jump)) return false;
  jpeg_create_decompress(&d->cinfo);
  d->progress.progress_monitor = StopEndlessScans;
  d->cinfo.progress = &d->progress;
  return true;
}

bool ReadHeaderStage(Decoder* d, const uint8_t* data, size_t size) {
  if (setjmp(d->trap.jump)) return false;
  jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
  return jpeg_read_header(&d->cinfo, TRUE) == JPEG_HEADER_OK;
}

bool KnownColourLayout(const jpeg_decompress_struct& cinfo) {
  if (cinfo.num_components == 1) return cinfo.jpeg_color_space == JCS_GRAYSCALE;
  if (cinfo.num_components == 3)
    return cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB;
  return false;
}

bool StartStage(Decoder* d, unsigned denominator, ChannelOrder order) {
  if (setjmp(d->trap.jump)) return false;
  d->cinfo.out_color_space = order == ChannelOrder::Bgra ? JCS_EXT_BGRA : JCS_EXT_RGBA;
  d->cinfo.scale_num = 1;
  d->cinfo.scale_denom = denominator;
  return jpeg_start_decompress(&d->cinfo) == TRUE;
}

// Several rows a call, so that libjpeg converts a whole row group of the upsampler at
// once, straight into the image.
constexpr JDIMENSION kRowsPerRead = 16;

bool ScanStage(Decoder* d, Image* image) {
  if (setjmp(d->trap.jump)) return false;
  JSAMPROW rows[kRowsPerRead];
  while (d->cinfo.output_scanline < d->cinfo.output_height) {
    const JDIMENSION first = d->cinfo.output_scanline;
    const JDIMENSION count = std::min(kRowsPerRead, d->cinfo.output_height - first);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = image->Pixel(0, first + i);
    if (jpeg_read_scanlines(&d->cinfo, rows, count) == 0) return false;
  }
  return jpeg_finish_decompress(&d->cinfo) == TRUE;
}

void FillHeader(const jpeg_decompress_struct& cinfo, ImageHeader* header) {
  header->kind = ImageKind::Jpeg;
  header->width = cinfo.image_width;
  header->height = cinfo.image_height;
  header->hasAlpha = false;
  header->grey = cinfo.num_components == 1;
  header->bitsPerPixel = 8 * cinfo.num_components;
}

// Header checks shared by both entry points; the decoder is open on return.
DecodeStatus OpenAndCheck(Decoder* d, const uint8_t* data, size_t size, ImageHeader* header) {
  if (!CreateStage(d)) return DecodeStatus::OutOfMemory;
  if (!ReadHeaderStage(d, data, size)) return DecodeStatus::Corrupt;
  FillHeader(d->cinfo, header);
  if (!KnownColourLayout(d->cinfo)) return DecodeStatus::Unsupported;
  if (!WithinDecodeBudget(header->width, header->height)) return DecodeStatus::TooLarge;
  return DecodeStatus::Ok;
}

}  // namespace

bool IsJpeg(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

unsigned JpegScaleDenominator(uint32_t width, uint32_t height, uint32_t minWidth,
                              uint32_t minHeight) {
  if (minWidth == 0 || minHeight == 0) return 1;
  for (unsigned d = 8; d > 1; d /= 2) {
    if ((width + d - 1) / d >= minWidth && (height + d - 1) / d >= minHeight) return d;
  }
  return 1;
}

DecodeStatus ReadJpegHeader(const uint8_t* data, size_t size, ImageHeader* header) {
  Decoder d{};
  DecodeStatus status = OpenAndCheck(&d, data, size, header);
  jpeg_destroy_decompress(&d.cinfo);
  return status;
}

DecodeStatus DecodeJpeg(const uint8_t* data, size_t size, uint32_t minWidth, uint32_t minHeight,
                        Image* image, ChannelOrder order) {
  Decoder d{};
  ImageHeader header;
  DecodeStatus status = OpenAndCheck(&d, data, size, &header);
  unsigned denominator = JpegScaleDenominator(header.width, header.height, minWidth, minHeight);
  if (status == DecodeStatus::Ok && !StartStage(&d, denominator, order))
    status = DecodeStatus::Corrupt;
  if (status == DecodeStatus::Ok)
    status = AllocateImage(d.cinfo.output_width, d.cinfo.output_height, image);
  image->order = order;
  if (status == DecodeStatus::Ok && !ScanStage(&d, image)) status = DecodeStatus::Corrupt;
  jpeg_destroy_decompress(&d.cinfo);
  return status;
}

}  // namespace d3dx

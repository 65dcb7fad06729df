// Files a user may hand the program, made hostile: settings files, texture images and
// screenshot folders. Each gets a clear result (the defaults, a loaded texture or the
// failure message) and no file of the user's is changed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/messages.h"
#include "app/settings.h"
#include "app/shell.h"
#include "tests/fake/program_fixture.h"
#include "tests/gfx/image_fixtures.h"

namespace {

using fixtures::Bytes;
namespace fs = std::filesystem;

std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string ReadAll(const std::string& path) {
  const Bytes bytes = fixtures::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

class Hostile : public fake::ProgramTest {
 protected:
  // A whole run: a frame, optionally one with F12 held (one capture), then Esc.
  static int RunProgram(bool screenshot = false) {
    fake::OnIdle([screenshot](int pass) {
      if (pass == 1 && screenshot) fake::KeyDown(VK_F12);
      if (pass == 2 && screenshot) fake::KeyUp(VK_F12);
      if (pass == (screenshot ? 2 : 1)) fake::KeyDown(VK_ESCAPE);
    });
    return WinMain(Instance(), nullptr, nullptr, SW_SHOWDEFAULT);
  }
  static void ExpectNothingLeft() {
    EXPECT_EQ(fake::LiveObjects(), 0);
    EXPECT_EQ(fake::LiveWindows(), 0);
    EXPECT_THAT(fake::Errors(), ::testing::IsEmpty());
    EXPECT_EQ(fake::ShowCursorCount(), 0);
  }
};

// --- Settings files ---------------------------------------------------------------

struct SettingsCase {
  const char* name;
  std::function<std::string()> content;
  StartupSettingsRecord expected;
  int ask;
};

StartupSettingsRecord Settings(int width, int height, int colorBits = 16, unsigned char fullscreen = 1,
                               int multisample = 0) {
  StartupSettingsRecord record;
  record.width = width, record.height = height, record.colorBits = colorBits;
  record.fullscreen = fullscreen, record.multisample = multisample;
  return record;
}

// Every byte that is neither ASCII nor a line end, many times over.
std::string BinaryBytes() {
  std::string bytes;
  for (int round = 0; round < 64; ++round) {
    for (int b = 0x80; b < 0x100; ++b) bytes += static_cast<char>(b);
    for (int b = 1; b < 9; ++b) bytes += static_cast<char>(b);
  }
  return bytes;
}

const SettingsCase kSettingsCases[] = {
    // The tail of an over-long line is dropped, never read as a line of its own.
    {"LongLineHidesItsTail", [] { return "//" + Repeat("x", 5000) + "width=640\nheight=480\n"; },
     Settings(800, 480), 0},
    {"LongValueIsCutToTheLineBuffer", [] { return "width=" + Repeat("9", 500) + "\ncolorbit=32\n"; },
     Settings(INT_MAX, 600, 32), 0},
    {"BinaryBytesChangeNothing", BinaryBytes, Settings(800, 600), 0},
    {"ZeroByteEndsItsLineOnly",
     [] { return std::string("width=640\0height=480\nheight=300\n", 32); }, Settings(640, 300), 0},
    {"OnlyZeroBytes", [] { return std::string(1 << 20, '\0'); }, Settings(800, 600), 0},
    {"NoLineEndAtAll", [] { return std::string("width=640 height=480 fullscreen=n"); }, Settings(640, 600), 0},
    {"CarriageReturnsAreNoLineEnds", [] { return std::string("width=640\rheight=480\rfullscreen=m\r"); },
     Settings(640, 600), 0},
    {"HugeNumbersClampToInt",
     [] { return std::string("width=99999999999999999999\nheight=-99999999999999999999\nmultisample=2147483648\n"); },
     Settings(INT_MAX, INT_MIN, 16, 1, INT_MAX), 0},
    {"TenMegabytesOfLines", [] { return Repeat("colorbit = 32 // deep\n", 500000) + "fullscreen=n\nfullscreen=m\n"; },
     Settings(800, 600, 32, 0), 1},
    {"TenMegabytesInOneLine", [] { return "height=480" + Repeat("0", 10 << 20) + "\nwidth=1024\n"; },
     Settings(1024, INT_MAX), 0},
};

class HostileSettings : public Hostile, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(HostileSettings, ReadToTheDefaultsOrTheirLastWordAndLeaveTheFileAlone) {
  const std::string content = GetParam().content();
  WriteSettings(content);
  const int ask = ReadStartupSettings();
  const StartupSettingsRecord& expected = GetParam().expected;
  EXPECT_EQ(ask, GetParam().ask);
  EXPECT_EQ(StartupSettings.width, expected.width);
  EXPECT_EQ(StartupSettings.height, expected.height);
  EXPECT_EQ(StartupSettings.colorBits, expected.colorBits);
  EXPECT_EQ(StartupSettings.fullscreen, expected.fullscreen);
  EXPECT_EQ(StartupSettings.english, 1);
  EXPECT_EQ(StartupSettings.vsync, 0);
  EXPECT_EQ(StartupSettings.multisample, expected.multisample);
  EXPECT_TRUE(ReadAll("data/init.txt") == content) << "the settings file was changed";
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSettings, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Texture images ---------------------------------------------------------------

Bytes GoodJpeg(fixtures::JpegKind kind = fixtures::JpegKind::Colour) {
  return fixtures::EncodeJpeg(fixtures::Quadrants(64, 48), kind);
}
Bytes GoodPng() { return fixtures::EncodePng(fixtures::Quadrants(32, 16), fixtures::PngKind::Rgb); }
Bytes GoodBmp(int bits = 24) {
  fixtures::BmpOptions options;
  options.bitsPerPixel = bits;
  return fixtures::EncodeBmp(fixtures::Quadrants(16, 8), options);
}

void Put32(Bytes* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = uint8_t(value >> (8 * i));
}
void Put32BigEndian(Bytes* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = uint8_t(value >> (24 - 8 * i));
}

// Where a PNG chunk of that type starts (its length field), or 0.
size_t PngChunk(const Bytes& png, const char* type) {
  for (size_t at = 8; at + 8 <= png.size();) {
    if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
    const uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | png[at + 2] << 8 | png[at + 3];
    at += 12 + length;
  }
  return 0;
}
void FixPngCrc(Bytes* png, size_t chunk) {
  const uint32_t length = uint32_t((*png)[chunk]) << 24 | uint32_t((*png)[chunk + 1]) << 16 |
                          (*png)[chunk + 2] << 8 | (*png)[chunk + 3];
  Put32BigEndian(png, chunk + 8 + length, uint32_t(crc32(0, &(*png)[chunk + 4], 4 + length)));
}
// A PNG with a chunk inserted before IDAT.
Bytes PngWithChunkBeforeData(const char* type, const Bytes& data) {
  Bytes png = GoodPng();
  Bytes chunk(12 + data.size());
  Put32BigEndian(&chunk, 0, uint32_t(data.size()));
  std::memcpy(&chunk[4], type, 4);
  std::copy(data.begin(), data.end(), chunk.begin() + 8);
  Put32BigEndian(&chunk, 8 + data.size(), uint32_t(crc32(0, &chunk[4], uint32_t(4 + data.size()))));
  png.insert(png.begin() + long(PngChunk(png, "IDAT")), chunk.begin(), chunk.end());
  return png;
}

// The offset of the nth start-of-scan marker of a JPEG.
size_t JpegScan(const Bytes& jpeg, int nth) {
  for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA && --nth == 0) return i;
  }
  return 0;
}

struct TextureCase {
  const char* name;
  std::function<Bytes()> content;
  bool loads;  // a sound image after all; false: the texture box and message 6
};

const TextureCase kTextureCases[] = {
    {"ZeroLength", [] { return Bytes{}; }, false},
    {"JpegCutAfterItsHeaders", [] { Bytes b = GoodJpeg(); b.resize(JpegScan(b, 1) + 12); return b; }, false},
    {"JpegCutInItsScan", [] { Bytes b = GoodJpeg(); b.resize(b.size() * 3 / 4); return b; }, false},
    {"JpegClaims60000Square", [] { Bytes b = GoodJpeg(); fixtures::PatchJpegSize(&b, 60000, 60000); return b; }, false},
    {"ProgressiveWithABrokenLaterScan",
     [] {
       Bytes b = GoodJpeg(fixtures::JpegKind::Progressive);
       const size_t scan = JpegScan(b, 3);
       for (size_t i = scan + 14; i < b.size() - 2; ++i) b[i] = uint8_t(i * 151);
       return b;
     },
     false},
    {"ProgressiveWithoutItsLastScans",
     [] { Bytes b = GoodJpeg(fixtures::JpegKind::Progressive); b.resize(JpegScan(b, 2)); return b; }, false},
    {"BmpCut", [] { Bytes b = GoodBmp(); b.resize(b.size() - 7); return b; }, false},
    {"BmpClaims60000Square", [] { Bytes b = GoodBmp(); Put32(&b, 18, 60000); Put32(&b, 22, 60000); return b; }, false},
    {"BmpWhoseSizesOverflowThirtyTwoBits",
     [] { Bytes b = GoodBmp(32); Put32(&b, 18, 0x40000001); Put32(&b, 22, 4); return b; }, false},
    {"BmpTopDownByTheMostNegativeHeight", [] { Bytes b = GoodBmp(); Put32(&b, 22, 0x80000000u); return b; }, false},
    {"BmpHeaderLongerThanTheFile", [] { Bytes b = GoodBmp(); Put32(&b, 14, 0x7FFFFFF0); return b; }, false},
    // Lies the decoder reads past: the palette ends where the pixels begin, the pixels
    // are read from where the header says, and neither size field is needed.
    {"BmpPaletteOfFourBillionColours", [] { Bytes b = GoodBmp(8); Put32(&b, 46, 0xFFFFFFFF); return b; }, true},
    {"BmpPixelsInsideTheHeader", [] { Bytes b = GoodBmp(); Put32(&b, 10, 20); return b; }, true},
    {"BmpLyingImageSize", [] { Bytes b = GoodBmp(); Put32(&b, 34, 0x7FFFFFFF); return b; }, true},
    {"BmpLyingFileSize", [] { Bytes b = GoodBmp(); Put32(&b, 2, 3); return b; }, true},
    {"PngClaims60000Square", [] { Bytes b = GoodPng(); fixtures::PatchPngSize(&b, 60000, 60000); return b; }, false},
    {"PngHeaderChecksumWrong", [] { Bytes b = GoodPng(); b[PngChunk(b, "IHDR") + 8 + 13] ^= 1; return b; }, false},
    {"PngDataChunkLongerThanTheFile",
     [] { Bytes b = GoodPng(); Put32BigEndian(&b, PngChunk(b, "IDAT"), 0x7FFFFFF0); return b; }, false},
    {"PngWithoutData",
     [] {
       Bytes b = GoodPng();
       const size_t data = PngChunk(b, "IDAT"), end = PngChunk(b, "IEND");
       b.erase(b.begin() + long(data), b.begin() + long(end));
       return b;
     },
     false},
    {"PngUnknownCriticalChunk", [] { return PngWithChunkBeforeData("ABCD", Bytes(7, 1)); }, false},
    {"PngUnknownAncillaryChunk", [] { return PngWithChunkBeforeData("abCd", Bytes(7, 1)); }, true},
    {"PngDataThatIsNotDeflate",
     [] {
       Bytes b = GoodPng();
       const size_t data = PngChunk(b, "IDAT");
       for (size_t i = data + 8; i < data + 16; ++i) b[i] = 0xEE;
       FixPngCrc(&b, data);
       return b;
     },
     false},
    {"PngPaletteTypeWithoutPalette",
     [] {
       Bytes b = GoodPng();
       b[PngChunk(b, "IHDR") + 8 + 9] = 3;  // colour type 3, no PLTE follows
       FixPngCrc(&b, PngChunk(b, "IHDR"));
       return b;
     },
     false},
};

class HostileTexture : public Hostile, public ::testing::WithParamInterface<TextureCase> {};

TEST_P(HostileTexture, LoadsOrEndsWithTheTextureMessageAndLeavesTheFileAlone) {
  const Bytes content = GetParam().content();
  RemoveTexture();
  fixtures::WriteFile("data/textura.jpg", content);
  WriteSettings("fullscreen=n\n");
  const int exitCode = RunProgram();
  const auto boxes = fake::MessageBoxes();
  if (GetParam().loads) {
    EXPECT_EQ(exitCode, kExitNormal);
    EXPECT_THAT(boxes, ::testing::IsEmpty());
    EXPECT_GT(fake::CountOf("Present"), 0);
  } else {
    EXPECT_EQ(exitCode, kExitBuildFailed);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Textura Nenajdena");
    EXPECT_EQ(boxes[1].text, ShellMessage(kMessageScene, true).text);
  }
  ExpectNothingLeft();
  EXPECT_TRUE(fixtures::ReadFile("data/textura.jpg") == content) << "the texture file was changed";
}

INSTANTIATE_TEST_SUITE_P(Files, HostileTexture, ::testing::ValuesIn(kTextureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every cut of each kind of file: a clean failure or, for a cut that loses nothing the
// decoder needs, a texture; never a crash, an overread or a leak.
TEST_F(Hostile, EveryTruncationOfEachKindFailsCleanly) {
  WriteSettings("fullscreen=n\n");
  for (const Bytes& whole : {GoodJpeg(), GoodJpeg(fixtures::JpegKind::Progressive), GoodPng(), GoodBmp(8)}) {
    const size_t step = std::max<size_t>(1, whole.size() / 97);
    for (size_t size = 0; size < whole.size(); size += step) {
      SCOPED_TRACE(size);
      fake::Reset();
      fixtures::WriteFile("data/textura.jpg", Bytes(whole.begin(), whole.begin() + long(size)));
      const int exitCode = RunProgram();
      if (exitCode != kExitNormal) {
        EXPECT_EQ(exitCode, kExitBuildFailed);
        ASSERT_EQ(fake::MessageBoxes().size(), 2u);
        EXPECT_EQ(fake::MessageBoxes()[0].text, "Textura Nenajdena");
      }
      ExpectNothingLeft();
    }
  }
}

// --- Screenshot folders -------------------------------------------------------------

class HostileFolder : public Hostile {
 protected:
  void SetUp() override {
    Hostile::SetUp();
    WriteSettings("fullscreen=n\n");
    WriteFile("notes.txt", "the user's own file\n");
  }

  // The program with F12 held for one frame, in a child process that `prepare` sets
  // up first (a file-size limit, another user). 0: the run ended normally and silently.
  static int RunCaptureInChild(const std::function<bool()>& prepare) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      if (!prepare()) _exit(100);
      const int exitCode = RunProgram(true);
      const bool tidy = fake::MessageBoxes().empty() && fake::LiveObjects() == 0 && fake::Errors().empty();
      _exit(exitCode == kExitNormal && tidy ? 0 : 101);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  static std::vector<std::string> Screenshots() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("screen", 0) == 0) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  static void ExpectUserFileUntouched() { EXPECT_EQ(ReadAll("notes.txt"), "the user's own file\n"); }
};

TEST_F(HostileFolder, AFolderNamedLikeTheFirstScreenshotIsSkippedAndLeftAlone) {
  fs::create_directory("screen000.bmp");
  WriteFile("screen000.bmp/inside.txt", "kept");
  EXPECT_EQ(RunProgram(true), kExitNormal);
  EXPECT_THAT(fake::MessageBoxes(), ::testing::IsEmpty());
  EXPECT_TRUE(fs::is_directory("screen000.bmp"));
  EXPECT_EQ(ReadAll("screen000.bmp/inside.txt"), "kept");
  EXPECT_THAT(Screenshots(), ::testing::ElementsAre("screen000.bmp", "screen001.bmp"));
  EXPECT_EQ(fs::file_size("screen001.bmp"), 54u + 1920u * 1080u * 3u);
  ExpectUserFileUntouched();
  ExpectNothingLeft();
}

TEST_F(HostileFolder, AFullDiskLeavesNoCutShortFileAndTheRunGoesOn) {
  WriteFile("screen000.bmp", "an older capture");
  const int status = RunCaptureInChild([] {
    const rlimit limit = {64 * 1024, 64 * 1024};  // far below a capture's 6 MB
    return setrlimit(RLIMIT_FSIZE, &limit) == 0;
  });
  EXPECT_EQ(status, 0) << "the run did not end silently with 0 (" << status << ")";
  EXPECT_THAT(Screenshots(), ::testing::ElementsAre("screen000.bmp"));
  EXPECT_EQ(ReadAll("screen000.bmp"), "an older capture");
  ExpectUserFileUntouched();
}

TEST_F(HostileFolder, AFolderTheUserCannotWriteGetsNoFileAndTheRunGoesOn) {
  // Root writes through permission bits: the child becomes an unprivileged user.
  constexpr uid_t nobody = 65534;
  if (geteuid() != 0 && geteuid() != nobody)
    GTEST_SKIP() << "[skip: not-root] needs root to become another user";
  ASSERT_EQ(chmod(".", 0555), 0);
  const int status = RunCaptureInChild([] {
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) return false;
    return access(".", W_OK) != 0;  // the folder really is read-only to this process
  });
  chmod(".", 0755);
  ASSERT_NE(status, 100) << "root could not become the user nobody";
  EXPECT_EQ(status, 0) << "the run did not end silently with 0 (" << status << ")";
  EXPECT_THAT(Screenshots(), ::testing::IsEmpty());
  ExpectUserFileUntouched();
}

}  // namespace

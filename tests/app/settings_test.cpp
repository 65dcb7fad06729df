// The settings reader, on real files in a scratch working directory.
#include "app/settings.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/fake/program_fixture.h"

namespace {

struct Expected {
  int width = 800;
  int height = 600;
  int colorBits = 16;
  int fullscreen = 1;
  int english = 1;
  int vsync = 0;
  int multisample = 0;
  int ask = 0;
};

struct SettingsCase {
  const char* name;
  std::string file;
  Expected expected;
};

Expected With(void (*change)(Expected&)) {
  Expected e;
  change(e);
  return e;
}

template <size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// The buffer takes 99 bytes: these tails start exactly after them.
const std::string kLongComment = "//" + std::string(97, 'x') + "width=640\n";
const std::string kLongSetting = "height=500" + std::string(140, ' ') + "colorbit=32\nwidth=1024\n";

const SettingsCase kCases[] = {
    {"Empty", "", Expected{}},
    {"BlanksInsideKeysAndValues", "Full Screen = No\nwid\tth = 1 024\n",
     With([](Expected& e) { e.fullscreen = 0; e.width = 1024; })},
    {"CommentsAnywhere", "// width=1\nwidth=1024 // comment\nheight=700/x\n",
     With([](Expected& e) { e.width = 1024; e.height = 700; })},
    {"CrLfLineEnds", "width=640\r\ncolorbit=32\r\nfullscreen=n\r\nsynchronization=y\r\nlanguage=1\r\n",
     With([](Expected& e) { e.width = 640; e.colorBits = 32; e.fullscreen = 0; e.vsync = 1; e.english = 0; })},
    {"FurtherEqualsSignsDropped", "width=1=2\n", With([](Expected& e) { e.width = 12; })},
    {"KeysExactAndLowerCased", "#width=640\ncolorbits=32\nHEIGHT=480\n", With([](Expected& e) { e.height = 480; })},
    {"NumberStopsAtFirstOtherByte", "width=1024x768\nmultisample=4\n",
     With([](Expected& e) { e.width = 1024; e.multisample = 4; })},
    {"AskAloneKeepsFullScreen", "fullscreen=m\n", With([](Expected& e) { e.ask = 1; })},
    {"AskAfterWindowedKeepsWindowed", "fullscreen=n\nfullscreen=m\n",
     With([](Expected& e) { e.fullscreen = 0; e.ask = 1; })},
    {"AskStaysSet", "fullscreen=m\nfullscreen=y\n", With([](Expected& e) { e.ask = 1; })},
    {"LanguageSkReadsAsEnglish", "language=1\nlanguage=sk\n", Expected{}},
    {"LanguageTwoChangesNothing", "language=1\nlanguage=2\n", With([](Expected& e) { e.english = 0; })},
    {"FlagsIgnoreOtherFirstBytes", "fullscreen=x\nsynchronization=\nfullscreen=\n", Expected{}},
    {"ZeroByteEndsTheLine", Bytes("width=12\0" "34\nheight=480\n"),
     With([](Expected& e) { e.width = 12; e.height = 480; })},
    // A line longer than the buffer is one line: its tail is neither a setting nor a comment.
    {"LongCommentTailIsDropped", kLongComment + "height=480\n", With([](Expected& e) { e.height = 480; })},
    {"LongSettingKeepsItsHead", kLongSetting, With([](Expected& e) { e.height = 500; e.width = 1024; })},
    {"HugeNumbersClampToInt", "width=99999999999\nheight=-99999999999\nmultisample=2147483648\n",
     With([](Expected& e) { e.width = INT_MAX; e.height = INT_MIN; e.multisample = INT_MAX; })},
    {"ZeroEmptyAndWordsGiveDefaultsNegativesStay", "width=0\nheight=\ncolorbit=abc\nwidth=-5\n",
     With([](Expected& e) { e.width = -5; })},
    {"LastLineWithoutLineFeed", "colorbit=32", With([](Expected& e) { e.colorBits = 32; })},
};

class SettingsFile : public fake::ProgramTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsFile, ReadsIntoTheRecord) {
  WriteSettings(GetParam().file);
  const int ask = ReadStartupSettings();
  const Expected& e = GetParam().expected;
  EXPECT_EQ(StartupSettings.width, e.width);
  EXPECT_EQ(StartupSettings.height, e.height);
  EXPECT_EQ(StartupSettings.colorBits, e.colorBits);
  EXPECT_EQ(StartupSettings.fullscreen, e.fullscreen);
  EXPECT_EQ(StartupSettings.english, e.english);
  EXPECT_EQ(StartupSettings.vsync, e.vsync);
  EXPECT_EQ(StartupSettings.multisample, e.multisample);
  EXPECT_EQ(ask != 0, e.ask != 0);
}

INSTANTIATE_TEST_SUITE_P(Lines, SettingsFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SettingsCase>& info) { return info.param.name; });

class SettingsReader : public fake::ProgramTest {};

TEST_F(SettingsReader, MissingFileAsksAndKeepsTheDefaults) {
  EXPECT_NE(ReadStartupSettings(), 0);
  EXPECT_EQ(StartupSettings.width, 800);
  EXPECT_EQ(StartupSettings.fullscreen, 1);
  EXPECT_EQ(StartupSettings.english, 1);
}

TEST_F(SettingsReader, SplitLineReturnsRawKeyValueThenEmptiesTheLineAtTheEnd) {
  WriteSettings("Key = A b\r\nnovalue\n");
  std::FILE* file = std::fopen("data/init.txt", "rb");
  ASSERT_NE(file, nullptr);
  char line[kSettingsLineCapacity], key[kSettingsLineCapacity], value[kSettingsLineCapacity];
  ASSERT_EQ(SplitSettingsLine(line, file, key, value, kSettingsLineCapacity), 1);
  EXPECT_STREQ(key, "Key");  // lower-casing is the caller's
  EXPECT_STREQ(value, "Ab\r");
  ASSERT_EQ(SplitSettingsLine(line, file, key, value, kSettingsLineCapacity), 1);
  EXPECT_STREQ(key, "novalue");
  EXPECT_STREQ(value, "");
  EXPECT_EQ(SplitSettingsLine(line, file, key, value, kSettingsLineCapacity), 0);
  EXPECT_STREQ(line, "");
  std::fclose(file);
}

TEST(SettingsInteger, FollowsAtoiWithinIntAndClampsBeyond) {
  EXPECT_EQ(SettingsInteger("-17abc"), -17);
  EXPECT_EQ(SettingsInteger("+8"), 8);
  EXPECT_EQ(SettingsInteger("abc"), 0);
  EXPECT_EQ(SettingsInteger("2147483647"), INT_MAX);
  EXPECT_EQ(SettingsInteger("-2147483648"), INT_MIN);
  EXPECT_EQ(SettingsInteger("-2147483649"), INT_MIN);
  EXPECT_EQ(SettingsInteger("123456789012345678901234567890"), INT_MAX);
}

}  // namespace

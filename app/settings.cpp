// Reads data/init.txt into StartupSettings.
#include "app/settings.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

const char kSettingsPath[] = "data/init.txt";

void LowerAscii(char* text) {
  for (; *text; ++text) {
    if (*text >= 'A' && *text <= 'Z') *text = static_cast<char>(*text - 'A' + 'a');
  }
}

// What a flag value's first byte says: 1 yes, 0 no, -1 neither.
int YesOrNo(char first) {
  switch (first) {
    case 'A': case 'a': case 'Y': case 'y': return 1;
    case 'N': case 'n': return 0;
    default: return -1;
  }
}

// fgets cannot say whether it stopped at the end of a line or at the end of the
// buffer, and a zero byte in the line hides its length; a marker in the last byte
// tells: fgets overwrites it only when it filled the buffer.
bool ReadLine(char* line, std::FILE* file, int capacity) {
  line[capacity - 1] = 1;
  if (!std::fgets(line, capacity, file)) return false;
  const bool filled = line[capacity - 1] == '\0';
  if (filled && line[capacity - 2] != '\n') {
    int c;
    do {
      c = std::fgetc(file);
    } while (c != '\n' && c != EOF);
  }
  return true;
}

}  // namespace

void SplitSettingsText(const char* line, char* key, char* value, int capacity) {
  int keyLength = 0, valueLength = 0;
  bool inValue = false;
  for (const char* p = line; *p && *p != '\n' && *p != '/'; ++p) {
    if (*p == ' ' || *p == '\t') continue;
    if (*p == '=') {
      inValue = true;
      continue;
    }
    if (!inValue && keyLength < capacity - 1) key[keyLength++] = *p;
    if (inValue && valueLength < capacity - 1) value[valueLength++] = *p;
  }
  key[keyLength] = '\0';
  value[valueLength] = '\0';
}

int SplitSettingsLine(char* line, std::FILE* file, char* key, char* value, int capacity) {
  key[0] = '\0';
  value[0] = '\0';
  if (!ReadLine(line, file, capacity)) {
    line[0] = '\0';
    return 0;
  }
  SplitSettingsText(line, key, value, capacity);
  return 1;
}

int SettingsInteger(const char* text) {
  // strtoll reads atoi's syntax and saturates instead of overflowing.
  const long long number = std::strtoll(text, nullptr, 10);
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

int ApplySetting(const char* key, const char* value, StartupSettingsRecord* settings) {
  const int number = SettingsInteger(value);
  if (std::strcmp(key, "width") == 0) {
    settings->width = number;
  } else if (std::strcmp(key, "height") == 0) {
    settings->height = number;
  } else if (std::strcmp(key, "colorbit") == 0) {
    settings->colorBits = number;
  } else if (std::strcmp(key, "fullscreen") == 0) {
    if (value[0] == 'M' || value[0] == 'm') return 1;
    const int yes = YesOrNo(value[0]);
    if (yes >= 0) settings->fullscreen = static_cast<unsigned char>(yes);
  } else if (std::strcmp(key, "language") == 0) {
    if (number == 0) settings->english = 1;
    if (number == 1) settings->english = 0;
  } else if (std::strcmp(key, "synchronization") == 0) {
    const int yes = YesOrNo(value[0]);
    if (yes >= 0) settings->vsync = yes;
  } else if (std::strcmp(key, "multisample") == 0) {
    settings->multisample = number;
  }
  return 0;
}

void ApplySettingDefaults(StartupSettingsRecord* settings) {
  if (settings->width == 0) settings->width = 800;
  if (settings->height == 0) settings->height = 600;
  if (settings->colorBits == 0) settings->colorBits = 16;
}

int ReadStartupSettings() {
  int askFullscreen = 0;
  std::FILE* file = std::fopen(kSettingsPath, "rb");
  if (!file) return 1;
  char line[kSettingsLineCapacity], key[kSettingsLineCapacity], value[kSettingsLineCapacity];
  while (SplitSettingsLine(line, file, key, value, kSettingsLineCapacity)) {
    LowerAscii(key);
    askFullscreen |= ApplySetting(key, value, &StartupSettings);
  }
  std::fclose(file);
  ApplySettingDefaults(&StartupSettings);
  return askFullscreen;
}

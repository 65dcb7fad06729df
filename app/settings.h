// The start-up settings file, data/init.txt: lines of key = value read once, before
// any window exists, into StartupSettings.
#pragma once

#include <cstdio>

#include "app/app_state.h"

constexpr int kSettingsLineCapacity = 100;

// Fills StartupSettings from data/init.txt; returns nonzero when the full-screen
// question is to be asked (no file, or a "fullscreen" value starting with M or m).
int ReadStartupSettings();

// Reads the next line of `file` into `line` and splits it into `key` and `value`
// (all three hold `capacity` bytes). A line longer than the buffer is one line: its
// rest is skipped. Returns 1, or 0 with `line` empty at the end of the file.
int SplitSettingsLine(char* line, std::FILE* file, char* key, char* value, int capacity);

// The pure parts of the reader, on values only.
// Splits one line: a line feed or slash ends it, blanks and tabs are dropped, the
// first equals sign separates key and value and later ones are dropped.
void SplitSettingsText(const char* line, char* key, char* value, int capacity);
// atoi's syntax, with numbers beyond int clamped to its limits.
int SettingsInteger(const char* text);
// Applies one lower-cased key and its value; returns 1 when it asks for the question.
int ApplySetting(const char* key, const char* value, StartupSettingsRecord* settings);
// Turns 0 width, height and colour depth into their defaults.
void ApplySettingDefaults(StartupSettingsRecord* settings);

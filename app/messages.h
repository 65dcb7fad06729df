// The texts the shell shows: its eight failure messages and the full-screen question,
// in English and Slovak.
#pragma once

#include "platform/win32.h"

struct ShellText {
  const char* text;
  const char* caption;
  UINT style;  // buttons and icon for MessageBoxA
};

enum ShellMessageId {
  kMessageNoDirect3D = 1,
  kMessageRegisterClass = 2,
  kMessageCreateWindow = 3,
  kMessageDisplayMode = 4,
  kMessageCreateDevice = 5,
  kMessageScene = 6,
  kMessageDestroyWindow = 7,
  kMessageUnregisterClass = 8,
};

ShellText ShellMessage(ShellMessageId id, bool english);
ShellText FullscreenQuestion(bool english);

// Shows a failure message, with no owner window, in the language of StartupSettings.
void ShowShellMessage(ShellMessageId id);

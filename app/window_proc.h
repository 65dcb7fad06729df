// The pure decisions of the window procedure.
#pragma once

#include "platform/win32.h"

// The wheel's notches in one message: the signed high word over 120, towards zero.
int WheelNotches(WPARAM wParam);
// The screen saver and monitor power saving are refused while the window is in front.
bool IsRefusedSysCommand(WPARAM command);

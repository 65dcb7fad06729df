// A recording fake of the platform: every user32 function of platform/user32.h,
// Direct3DCreate8 and the Direct3D 8 interfaces of platform/d3d8.h, with no display.
// Linked into tests in place of the stand-in. It logs every call in order, lets a
// test make any call fail or return a chosen value, holds a message queue the test
// fills, and counts live COM objects so leaks and double releases show.
//
// Everything lives in one process-wide fake; fake::Reset() (or ResetFake()) puts it
// back to its start between tests.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gfx/d3d.h"
#include "platform/win32.h"

namespace fake {

enum class Kind { None, Direct3D, Device, VertexBuffer, Texture, Surface };
const char* KindName(Kind kind);  // "Direct3D", "Device", "VertexBuffer", "Texture", "Surface"

// One recorded call. `args` holds the numeric arguments in signature order (handles
// and pointers as their address, so they compare with AsArg(AppState.window)), `texts`
// the string arguments in order. What each call records beyond that:
//   MessageBoxA       args {owner, type}          texts {text, caption}
//   RegisterClassExA  args {style, wndproc, instance, hIcon, hCursor, hbrBackground,
//                           cbClsExtra, cbWndExtra, cbSize, hIconSm}
//                     texts {class name, menu name or ""}
//   CreateWindowExA   args {exStyle, style, x, y, width, height, parent, menu, instance,
//                           param}                texts {class, title}
//   CreateDevice      args {adapter, deviceType, focusWindow, behaviourFlags, new id}
//                     params: the presentation parameters as passed
//   CreateVertexBuffer args {length, usage, fvf, pool, new id}
//   CreateTexture     args {width, height, levels, usage, format, pool, new id}
//   CreateImageSurface args {width, height, format, new id}   (new id 0: none made)
//   Lock              args {offset, size, flags}
//   SetRenderState    args {state, value}
//   SetTextureStageState args {stage, type, value}
//   SetTexture        args {stage, texture, texture's id}
//   SetStreamSource   args {stream, buffer, stride, buffer's id}
//   SetVertexShader   args {handle}
//   DrawPrimitive     args {type, start vertex, primitive count}
//   Clear             args {count, rects, flags, colour, stencil}   reals {z}
//   Present           args {source rect, dest rect, window override, dirty region}
//   SetTransform      args {state}                matrix
//   Unlock (vertex buffer)  bytes: the whole buffer's contents at that moment
//   WindowProc        a message the fake sent or dispatched: args {hwnd, msg, wParam, lParam}
//   Release / AddRef  result: the count left
// `object` is the fake object's id (0 for free functions and user32).
struct Call {
  std::string name;
  Kind kind = Kind::None;
  int object = 0;
  std::vector<int64_t> args;
  std::vector<std::string> texts;
  std::vector<double> reals;
  D3DMATRIX matrix{};
  D3DPRESENT_PARAMETERS params{};
  std::vector<unsigned char> bytes;
  int64_t result = 0;

  int64_t arg(size_t i) const;  // 0 past the end, so a test fails on a value, not a crash
};

template <typename T>
int64_t AsArg(T* pointer) {
  return static_cast<int64_t>(reinterpret_cast<uintptr_t>(pointer));
}

struct MessageBoxCall {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

// --- The log ---------------------------------------------------------------------
const std::vector<Call>& Calls();
std::vector<Call> CallsNamed(const std::string& name);  // name or "Kind::Name"
int CountOf(const std::string& name);
// The names of the log in order, keeping only those listed (all when empty).
std::vector<std::string> Names(const std::set<std::string>& only = {});
std::vector<MessageBoxCall> MessageBoxes();
void ClearCalls();  // forget the log, keep the objects and windows

// --- Chosen results --------------------------------------------------------------
// `name` is a function or method name ("CreateDevice", "MessageBoxA") or, to narrow
// it to one interface, "Kind::Name" ("Texture::LockRect", "Surface::LockRect").
// `occurrence` counts calls of that name from 1 since the last Reset; 0 means every
// call. A failure value (a negative HRESULT; 0 for BOOL, ATOM and handle results)
// makes the call do nothing but return it; a success value lets the call act and
// then replaces its result.
void Return(const std::string& name, int64_t value, int occurrence = 0);
// The call's natural failure: D3DERR_INVALIDCALL for HRESULT methods, 0 or null else.
void Fail(const std::string& name, int occurrence = 0);
// Answers for message boxes, in order; when the queue is empty a box returns its
// first button (IDOK for MB_OK, IDYES for MB_YESNO).
void AnswerMessageBoxes(std::vector<int> answers);

// --- Configuration (reset by Reset) -----------------------------------------------
struct Config {
  // Frame thickness of captioned or resizable windows (left, top, right, bottom),
  // used by AdjustWindowRect and to turn a window's size into its client size.
  RECT frame = {8, 31, 8, 8};
  // Largest outer window size the "system" allows; 0 = unlimited.
  int maxWindowWidth = 0;
  int maxWindowHeight = 0;
  D3DDISPLAYMODE desktop = {1920, 1080, 60, D3DFMT_X8R8G8B8};
  D3DCAPS8 caps{};  // returned by both GetDeviceCaps; a sound HAL device by default
  // False: CreateDevice with D3DCREATE_HARDWARE_VERTEXPROCESSING fails (INVALIDCALL).
  bool hardwareVertexProcessing = true;
  // A failed CreateDevice still stores a (live) device in its out pointer.
  bool failedCreateDeviceLeavesDevice = false;
  std::set<int> multisampleTypes = {D3DMULTISAMPLE_NONE};
  // Back-buffer formats a full-screen device accepts. A windowed device takes the
  // desktop's format only, as Direct3D 8 does.
  std::set<int> fullscreenFormats = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_R8G8B8,
                                     D3DFMT_X8R8G8B8};
  // Texture formats CheckDeviceFormat and CreateTexture accept: no R8G8B8 textures,
  // as on real Direct3D 8 hardware. A test may add D3DFMT_R8G8B8.
  std::set<int> textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5,
                                  D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                                  D3DFMT_L8,       D3DFMT_A8L8};
  // What GetFrontBuffer copies: the display's pixel at (x, y), ARGB.
  std::function<D3DCOLOR(int x, int y)> frontBuffer;
  // A program that never quits: after this many idle passes the fake records an
  // error and posts WM_QUIT, so a faulty test ends instead of hanging.
  int idlePassLimit = 10000;
};
Config& config();

// --- Message queue ---------------------------------------------------------------
// Messages go to the window that is alive when PeekMessageA takes them (the newest).
void Post(UINT message, WPARAM wParam, LPARAM lParam);
void KeyDown(int vk);
void KeyUp(int vk);
void Press(int vk);         // down and up in the same drain
void SysKeyDown(int vk);    // with Alt held, as Alt+F4 arrives
void SysKeyUp(int vk);
void Wheel(int delta);      // WM_MOUSEWHEEL with delta in the high word
void Size(int width, int height, int type = SIZE_RESTORED);
void Activate(int state, bool minimized = false);
void Close();               // WM_CLOSE
void SysCommand(WPARAM command);
// Runs before the PeekMessageA that follows idle pass `pass` (1-based): after the
// program has drawn and looked at its keys, before the next drain.
void OnIdle(std::function<void(int pass)> script);
int IdlePasses();

// --- Windows, classes, cursor -----------------------------------------------------
struct WindowInfo {
  bool alive = false;
  std::string className;
  std::string title;
  DWORD style = 0;
  int x = 0, y = 0, width = 0, height = 0;  // outer rectangle
  int clientWidth = 0, clientHeight = 0;
  bool visible = false;
};
HWND MainWindow();  // the newest live window, or null
WindowInfo Window(HWND window);
int LiveWindows();
bool ClassRegistered(const std::string& name);
int ShowCursorCount();  // the display counter, 0 at start

// --- Objects ---------------------------------------------------------------------
int Live(Kind kind);
int IdOf(IUnknown* object);  // the fake id of a COM object (0 if not the fake's)
int LiveObjects();
// Misuse the fake noticed: a call on a released object, a Release too many, a device
// released while its resources live, the idle limit.
const std::vector<std::string>& Errors();

// Back doors for tests, bypassing Lock (a DEFAULT-pool texture refuses LockRect).
struct PixelsView {
  UINT width = 0, height = 0;
  int pitch = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  unsigned char* bits = nullptr;
};
PixelsView TextureLevel(IDirect3DTexture8* texture, UINT level);
PixelsView SurfacePixels(IDirect3DSurface8* surface);
std::vector<unsigned char> VertexBufferBytes(IDirect3DVertexBuffer8* buffer);
int BytesPerPixel(D3DFORMAT format);  // 0 for formats the fake does not store

// Puts the fake back to its start: log, rules, answers, queue, windows, classes,
// cursor, objects (all freed), configuration.
void ResetFake();
// ResetFake() and the program's records (AppState, StartupSettings, the Scene's
// angles). Needs velmorin_program linked.
void Reset();

}  // namespace fake

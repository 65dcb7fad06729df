// The shell's message table. Message 4 has one wording only; message 5 differs in
// caption and icon between the languages.
#include "app/messages.h"

#include "app/app_state.h"

namespace {

struct Wording {
  ShellText english;
  ShellText slovak;
};

const Wording kMessages[] = {
    {{"Couldn't initialize Direct3D\nMake sure you have DirectX 8.1 or later installed.", "Error",
      MB_OK | MB_ICONERROR},
     {"Nemozem inicializovat DX8.1\nPravdepodobne DX8.1 nie je spravne nainstalovany", "Error",
      MB_OK | MB_ICONERROR}},
    {{"Failed To Register The Window Class.", "ERROR", MB_OK | MB_ICONERROR},
     {"Chyba pri registracii triedy okna.", "ERROR", MB_OK | MB_ICONERROR}},
    {{"Window Creation Error.", "ERROR", MB_OK | MB_ICONEXCLAMATION},
     {"Chyba pri tvorbe okna.", "ERROR", MB_OK | MB_ICONEXCLAMATION}},
    {{"Error in GetAdapterDisplayMode.", "ERROR", MB_OK | MB_ICONEXCLAMATION},
     {"Error in GetAdapterDisplayMode.", "ERROR", MB_OK | MB_ICONEXCLAMATION}},
    {{"Couldn't create Direct3D device interface.", "Error", MB_OK | MB_ICONERROR},
     {"Nemozem vytvorit rozhranie pre kreslenie.\r\n"
      "Pravdepodobne zariadenie nepodporuje pozadovane rozlisenie a rezim.\r\n"
      "Creat IDirect3DDevice8 fail.",
      "ERROR", MB_OK | MB_ICONEXCLAMATION}},
    {{"Couldn't initialize scene.", "ERROR", MB_OK | MB_ICONEXCLAMATION},
     {"Chyba pri vytvarani sceny.", "ERROR", MB_OK | MB_ICONEXCLAMATION}},
    {{"Error: hWnd.", "ERROR", MB_OK | MB_ICONINFORMATION},
     {"Chyba: hWnd.", "ERROR", MB_OK | MB_ICONINFORMATION}},
    {{"Couldn't unregister window class", "ERROR", MB_OK | MB_ICONINFORMATION},
     {"Nejde odregistrovat okno.", "ERROR", MB_OK | MB_ICONINFORMATION}},
};

}  // namespace

ShellText ShellMessage(ShellMessageId id, bool english) {
  const Wording& wording = kMessages[id - kMessageNoDirect3D];
  return english ? wording.english : wording.slovak;
}

ShellText FullscreenQuestion(bool english) {
  if (english) {
    return {"Would You Like To Run In Fullscreen Mode?", "Start FullScreen?", MB_YESNO | MB_ICONQUESTION};
  }
  return {"Cela obrazovka?", "Nastavenie obrazovky (pocas behu pomocou F4)", MB_YESNO | MB_ICONQUESTION};
}

void ShowShellMessage(ShellMessageId id) {
  const ShellText message = ShellMessage(id, StartupSettings.english != 0);
  MessageBoxA(nullptr, message.text, message.caption, message.style);
}

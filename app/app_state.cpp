// The two process-wide records. Both are constant-initialised: no constructor runs
// before WinMain.
#include "app/app_state.h"

AppStateRecord AppState;
StartupSettingsRecord StartupSettings;

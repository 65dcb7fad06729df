# app sources of the program.
set(VELMORIN_APP_SOURCES
  app/app_state.cpp
  app/messages.cpp
  app/present_parameters.cpp
  app/settings.cpp
  app/window_device.cpp
  app/window_proc.cpp
  app/winmain.cpp
)

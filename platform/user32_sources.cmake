# The user32 half of the stand-in (over SDL2, with Xlib for the window frame).
set(VELMORIN_USER32_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/display_mode_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_cursor_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_def_window_proc_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_event_translate_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_frame_x11.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_fullscreen_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_geometry_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_icon_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_keymap_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_message_box_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_message_queue_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_video_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_window_class_sdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/user32_window_sdl.cpp
  ${CMAKE_SOURCE_DIR}/res/icon101.cpp)
set(VELMORIN_ENTRY_SOURCES ${CMAKE_CURRENT_LIST_DIR}/win_main_sdl.cpp)

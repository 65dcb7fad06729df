# Screenshot sources of the program: the BMP encoder and the name series are
# pure, the file writer touches only the disk, save_screenshot the device.
set(VELMORIN_SCREENSHOT_SOURCES
  screenshot/bmp_encoder.cpp
  screenshot/screenshot_names.cpp
  screenshot/screenshot_file.cpp
  screenshot/save_screenshot.cpp
)

# screenshot sources of the program.
set(VELMORIN_SCREENSHOT_SOURCES
)

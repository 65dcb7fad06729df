# scene sources of the program.
set(VELMORIN_SCENE_SOURCES
)

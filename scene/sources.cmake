# scene sources of the program.
set(VELMORIN_SCENE_SOURCES
  scene/camera.cpp
  scene/cube.cpp
  scene/scene.cpp
  scene/scene_math.cpp
)

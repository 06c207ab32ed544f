# Sources of src/platform/x11: the global input hook, the pointer position, the window presenter,
# the window shape and the focused window on X11.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/x11_input_hook.h
  ${CMAKE_CURRENT_LIST_DIR}/x11_input_hook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_hook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer.h
  ${CMAKE_CURRENT_LIST_DIR}/pointer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shm_presenter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_shape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/focused_window.h
  ${CMAKE_CURRENT_LIST_DIR}/focused_window.cpp
)

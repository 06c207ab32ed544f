# Sources of src/cursor_overlay: the pointer-following window and its content.
target_sources(tappora_views PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mouse_listener.h
  ${CMAKE_CURRENT_LIST_DIR}/mouse_listener.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mouse_cursor_overlay.h
  ${CMAKE_CURRENT_LIST_DIR}/mouse_cursor_overlay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cursor_overlay_window.h
  ${CMAKE_CURRENT_LIST_DIR}/cursor_overlay_window.cpp
)

# Sources of src/platform/xkb: keysyms and layouts, shared by the hooks of the X11 and the Wayland
# session.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/keysym_map.h
  ${CMAKE_CURRENT_LIST_DIR}/keysym_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/xkb_layout.h
  ${CMAKE_CURRENT_LIST_DIR}/xkb_layout.cpp
)

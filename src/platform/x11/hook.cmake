# The X11 global input hook.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/x11_input_hook.h
  ${CMAKE_CURRENT_LIST_DIR}/x11_input_hook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keysym_map.h
  ${CMAKE_CURRENT_LIST_DIR}/keysym_map.cpp
)
target_link_libraries(tappora_core PRIVATE PkgConfig::X11LIBS)

# Sources of src/app: one start-up module per window role.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mouse_overlay_app.h
  ${CMAKE_CURRENT_LIST_DIR}/mouse_overlay_app.cpp
)

# Sources of src/app: one start-up module per window role.
target_sources(tappora_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/guarded_application.h
  ${CMAKE_CURRENT_LIST_DIR}/guarded_application.cpp
  ${CMAKE_CURRENT_LIST_DIR}/launch_arguments.h
  ${CMAKE_CURRENT_LIST_DIR}/launch_arguments.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line.h
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_overlay_app.h
  ${CMAKE_CURRENT_LIST_DIR}/key_overlay_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_app.h
  ${CMAKE_CURRENT_LIST_DIR}/overlay_messages.h
  ${CMAKE_CURRENT_LIST_DIR}/overlay_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mouse_overlay_app.h
  ${CMAKE_CURRENT_LIST_DIR}/mouse_overlay_app.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_zero_start.h
  ${CMAKE_CURRENT_LIST_DIR}/window_zero_start.cpp
)

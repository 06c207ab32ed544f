# Sources of src/platform/linux: Linux-only pieces of the platform layer.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/process_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/launch_at_login.cpp
  ${CMAKE_CURRENT_LIST_DIR}/executable_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_prompt.h
  ${CMAKE_CURRENT_LIST_DIR}/terminal_prompt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arrival_watch.h
  ${CMAKE_CURRENT_LIST_DIR}/arrival_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_launcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loader_tables.cpp
)

# Sources of src/state: the key state observables and the listener that keeps them.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/key_map.h
  ${CMAKE_CURRENT_LIST_DIR}/key_state.h
  ${CMAKE_CURRENT_LIST_DIR}/key_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_filter.h
  ${CMAKE_CURRENT_LIST_DIR}/key_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hotkey.h
  ${CMAKE_CURRENT_LIST_DIR}/hotkey.cpp
)

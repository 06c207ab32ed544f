# Sources of src/state: the key state observables.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/key_map.h
  ${CMAKE_CURRENT_LIST_DIR}/key_state.h
  ${CMAKE_CURRENT_LIST_DIR}/key_state.cpp
)

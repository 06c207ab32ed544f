# Sources of src/platform/evdev: keys and buttons from the kernel's input devices, read by the
# tappora-input helper. The record format is plain C++, shared with the helper.
target_sources(tappora_keys PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/input_records.h
  ${CMAKE_CURRENT_LIST_DIR}/input_records.cpp
)
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/helper_input_hook.h
  ${CMAKE_CURRENT_LIST_DIR}/helper_input_hook.cpp
)

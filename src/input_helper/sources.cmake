# Sources of src/input_helper: tappora-input, the small program that reads the kernel's input
# devices for Tappora in a Wayland session. It links only the record format of the key layer.
target_sources(tappora_input_helper PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/privileges.h
  ${CMAKE_CURRENT_LIST_DIR}/privileges.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_sources.h
  ${CMAKE_CURRENT_LIST_DIR}/input_sources.cpp
)
target_sources(tappora-input PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
)

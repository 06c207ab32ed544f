# Sources of src/core: shared value types and helpers.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/observable.h
  ${CMAKE_CURRENT_LIST_DIR}/async.h
  ${CMAKE_CURRENT_LIST_DIR}/timer_source.h
  ${CMAKE_CURRENT_LIST_DIR}/timer_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guard.h
  ${CMAKE_CURRENT_LIST_DIR}/guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json.h
  ${CMAKE_CURRENT_LIST_DIR}/json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_code.h
  ${CMAKE_CURRENT_LIST_DIR}/key_code.cpp
)

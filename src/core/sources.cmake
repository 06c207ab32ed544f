# Sources of src/core: shared value types and helpers. The keys need neither Qt nor the rest.
target_sources(tappora_keys PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/key_code.h
  ${CMAKE_CURRENT_LIST_DIR}/key_code.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modifier_keys.h
  ${CMAKE_CURRENT_LIST_DIR}/modifier_keys.cpp
)
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/observable.h
  ${CMAKE_CURRENT_LIST_DIR}/async.h
  ${CMAKE_CURRENT_LIST_DIR}/timer_source.h
  ${CMAKE_CURRENT_LIST_DIR}/timer_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/guard.h
  ${CMAKE_CURRENT_LIST_DIR}/guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json.h
  ${CMAKE_CURRENT_LIST_DIR}/json.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log.h
  ${CMAKE_CURRENT_LIST_DIR}/log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/messages.h
  ${CMAKE_CURRENT_LIST_DIR}/build_info.h
  ${CMAKE_CURRENT_LIST_DIR}/asset_root.h
  ${CMAKE_CURRENT_LIST_DIR}/asset_root.cpp
  ${CMAKE_CURRENT_LIST_DIR}/thread_priority.h
  ${CMAKE_CURRENT_LIST_DIR}/thread_priority.cpp
  ${CMAKE_BINARY_DIR}/generated/build_info.cpp
)

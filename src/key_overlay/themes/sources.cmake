# Sources of src/key_overlay/themes: the keycap faces and one module per keycap template.
target_sources(tappora_views PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/keys_info_export.h
  ${CMAKE_CURRENT_LIST_DIR}/keys_info_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_cap.h
  ${CMAKE_CURRENT_LIST_DIR}/key_cap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/default.h
  ${CMAKE_CURRENT_LIST_DIR}/default.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grkey.h
  ${CMAKE_CURRENT_LIST_DIR}/grkey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/info.h
  ${CMAKE_CURRENT_LIST_DIR}/info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/laptop.h
  ${CMAKE_CURRENT_LIST_DIR}/laptop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/magic_board.h
  ${CMAKE_CURRENT_LIST_DIR}/magic_board.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rounded.h
  ${CMAKE_CURRENT_LIST_DIR}/rounded.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shadow.h
  ${CMAKE_CURRENT_LIST_DIR}/shadow.cpp
)

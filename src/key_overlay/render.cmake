# Sources of the keystroke overlay's drawing and placement, and the icon font of its asset tree.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/themes/key_fonts.h
  ${CMAKE_CURRENT_LIST_DIR}/themes/key_fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themes/keys_info_export.h
  ${CMAKE_CURRENT_LIST_DIR}/themes/keys_info_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themes/key_cap.h
  ${CMAKE_CURRENT_LIST_DIR}/themes/key_cap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themes/default.h
  ${CMAKE_CURRENT_LIST_DIR}/themes/default.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themes/grkey.h
  ${CMAKE_CURRENT_LIST_DIR}/themes/grkey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themes/info.h
  ${CMAKE_CURRENT_LIST_DIR}/themes/info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themes/laptop.h
  ${CMAKE_CURRENT_LIST_DIR}/themes/laptop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themes/magic_board.h
  ${CMAKE_CURRENT_LIST_DIR}/themes/magic_board.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themes/rounded.h
  ${CMAKE_CURRENT_LIST_DIR}/themes/rounded.cpp
  ${CMAKE_CURRENT_LIST_DIR}/themes/shadow.h
  ${CMAKE_CURRENT_LIST_DIR}/themes/shadow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/panel.h
  ${CMAKE_CURRENT_LIST_DIR}/panel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/placement.h
  ${CMAKE_CURRENT_LIST_DIR}/placement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_overlay_window.h
  ${CMAKE_CURRENT_LIST_DIR}/key_overlay_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../platform/displays.h
)

# The Fluent system icon font (Shift glyph) comes from a pinned npm package into assets/fonts of the
# built tree. The step never fails the build: without the font, Shift keycaps use a Material glyph.
set(TAPPORA_FLUENT_STAMP ${CMAKE_BINARY_DIR}/fluent-font/fetched.stamp)
add_custom_command(
  OUTPUT ${TAPPORA_FLUENT_STAMP}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fetch_fluent_font.sh ${CMAKE_BINARY_DIR}/fluent-font
          ${CMAKE_BINARY_DIR}/assets/fonts
  COMMAND ${CMAKE_COMMAND} -E touch ${TAPPORA_FLUENT_STAMP}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/fetch_fluent_font.sh
  COMMENT "Fetching the FluentSystemIcons-Regular font"
  VERBATIM)
add_custom_target(tappora_fluent_font ALL DEPENDS ${TAPPORA_FLUENT_STAMP})
# The asset tree's target is declared after the sources; join it once the whole tree is read.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies tappora_assets tappora_fluent_font)

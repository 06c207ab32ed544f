# The Fluent system icon font (Shift glyph) comes from a pinned npm package into assets/fonts of the
# built tree. The step never fails the build: without the font, Shift keycaps use a Material glyph.
set(TAPPORA_FLUENT_STAMP ${CMAKE_BINARY_DIR}/fluent-font/fetched.stamp)
add_custom_command(
  OUTPUT ${TAPPORA_FLUENT_STAMP}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/fetch_fluent_font.sh ${CMAKE_BINARY_DIR}/fluent-font
          ${TAPPORA_ASSET_OUT}/fonts
  COMMAND ${CMAKE_COMMAND} -E touch ${TAPPORA_FLUENT_STAMP}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/fetch_fluent_font.sh
  COMMENT "Fetching the FluentSystemIcons-Regular font"
  VERBATIM)
add_custom_target(tappora_fluent_font DEPENDS ${TAPPORA_FLUENT_STAMP})
add_dependencies(tappora_assets tappora_fluent_font)

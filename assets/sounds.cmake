# The twelve typing sound packs, generated at build time by our own synthesiser.
# It shares the pack table with the product through the small Qt-free tappora_keys library.
add_executable(tappora_soundgen ${CMAKE_SOURCE_DIR}/tools/sound_pack_gen.cpp)
target_link_libraries(tappora_soundgen PRIVATE tappora_keys PkgConfig::SNDFILE nlohmann_json::nlohmann_json tappora_warnings)

set(TAPPORA_SOUNDS_STAMP ${CMAKE_BINARY_DIR}/sounds.stamp)
add_custom_command(
  OUTPUT ${TAPPORA_SOUNDS_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TAPPORA_ASSET_OUT}/sounds
  COMMAND tappora_soundgen ${TAPPORA_ASSET_OUT}/sounds
  COMMAND ${CMAKE_COMMAND} -E touch ${TAPPORA_SOUNDS_STAMP}
  DEPENDS tappora_soundgen
  COMMENT "Generating the sound packs"
  VERBATIM)
add_custom_target(tappora_sounds DEPENDS ${TAPPORA_SOUNDS_STAMP})
add_dependencies(tappora_assets tappora_sounds)

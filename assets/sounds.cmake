# The twelve typing sound packs, generated at build time by our own synthesiser.
add_executable(tappora_soundgen
  ${CMAKE_SOURCE_DIR}/tools/sound_pack_gen.cpp
  ${CMAKE_SOURCE_DIR}/src/key_overlay/sound_map.cpp
  ${CMAKE_SOURCE_DIR}/src/core/key_code.cpp)
target_include_directories(tappora_soundgen PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(tappora_soundgen PRIVATE PkgConfig::SNDFILE nlohmann_json::nlohmann_json tappora_warnings)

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

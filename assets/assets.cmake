# Builds the finished asset tree next to the executable (the generated sound packs, the drawn logo
# and tray icon, the fetched icon font) and gathers the open-source notices that the settings
# window compiles in.
set(TAPPORA_ASSET_OUT ${CMAKE_BINARY_DIR}/assets)
add_custom_target(tappora_assets ALL)
include(${CMAKE_CURRENT_LIST_DIR}/sounds.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/images.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/fonts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)

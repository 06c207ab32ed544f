# Builds the finished asset tree next to the executable: copied images and generated sound packs.
set(TAPPORA_ASSET_OUT ${CMAKE_BINARY_DIR}/assets)
add_custom_target(tappora_assets ALL)
include(${CMAKE_CURRENT_LIST_DIR}/images.cmake OPTIONAL)
include(${CMAKE_CURRENT_LIST_DIR}/sounds.cmake OPTIONAL)

# The logo and the tray icon, drawn at build time by our own generator.
add_executable(tappora_icongen ${CMAKE_SOURCE_DIR}/tools/icon_gen.cpp)
target_link_libraries(tappora_icongen PRIVATE Qt6::Gui tappora_warnings)

set(TAPPORA_IMAGES_OUT ${TAPPORA_ASSET_OUT}/images)
add_custom_command(
  OUTPUT ${TAPPORA_IMAGES_OUT}/logo.png ${TAPPORA_IMAGES_OUT}/tray_icon.ico
  COMMAND tappora_icongen ${TAPPORA_IMAGES_OUT}
  DEPENDS tappora_icongen
  COMMENT "Drawing the logo and the tray icon"
  VERBATIM)
add_custom_target(tappora_images DEPENDS ${TAPPORA_IMAGES_OUT}/logo.png ${TAPPORA_IMAGES_OUT}/tray_icon.ico)
add_dependencies(tappora_assets tappora_images)

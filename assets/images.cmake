# The logo and the tray icon, drawn at build time by our own generator, and from the same drawing
# the desktop icons of the installed layout (icons/hicolor/<size>/apps/<id>.png and the SVG).
add_executable(tappora_icongen ${CMAKE_SOURCE_DIR}/tools/icon_gen.cpp)
target_link_libraries(tappora_icongen PRIVATE Qt6::Gui tappora_warnings)

set(TAPPORA_IMAGES_OUT ${TAPPORA_ASSET_OUT}/images)
set(TAPPORA_ICONS_OUT ${CMAKE_BINARY_DIR}/icons)
set(tappora_image_files ${TAPPORA_IMAGES_OUT}/logo.png ${TAPPORA_IMAGES_OUT}/tray_icon.ico
    ${TAPPORA_ICONS_OUT}/hicolor/256x256/apps/${TAPPORA_APP_ID}.png
    ${TAPPORA_ICONS_OUT}/hicolor/scalable/apps/${TAPPORA_APP_ID}.svg)
add_custom_command(
  OUTPUT ${tappora_image_files}
  COMMAND tappora_icongen ${TAPPORA_IMAGES_OUT} ${TAPPORA_ICONS_OUT} ${TAPPORA_APP_ID}
  DEPENDS tappora_icongen
  COMMENT "Drawing the logo, the tray icon and the desktop icons"
  VERBATIM)
add_custom_target(tappora_images DEPENDS ${tappora_image_files})
add_dependencies(tappora_assets tappora_images)

# The two wallpapers of the display pictures on the Keystroke page, drawn by our own generator.
add_executable(tappora_wallpapergen ${CMAKE_SOURCE_DIR}/tools/wallpaper_gen.cpp)
target_link_libraries(tappora_wallpapergen PRIVATE Qt6::Gui tappora_warnings)
set(tappora_wallpaper_files ${TAPPORA_IMAGES_OUT}/windows-11-dark.jpeg ${TAPPORA_IMAGES_OUT}/windows-11-light.jpeg)
add_custom_command(
  OUTPUT ${tappora_wallpaper_files}
  COMMAND tappora_wallpapergen ${TAPPORA_IMAGES_OUT}
  DEPENDS tappora_wallpapergen
  COMMENT "Drawing the wallpapers of the display pictures"
  VERBATIM)
add_custom_target(tappora_wallpapers DEPENDS ${tappora_wallpaper_files})
add_dependencies(tappora_assets tappora_wallpapers)

# Sources of src/settings/widgets: the settings window's own controls (no settings knowledge).
target_sources(tappora_settings_window PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/control.h
  ${CMAKE_CURRENT_LIST_DIR}/control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glyph_icon.h
  ${CMAKE_CURRENT_LIST_DIR}/glyph_icon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/toggle_switch.h
  ${CMAKE_CURRENT_LIST_DIR}/toggle_switch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compact_slider.h
  ${CMAKE_CURRENT_LIST_DIR}/compact_slider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accent_check_box.h
  ${CMAKE_CURRENT_LIST_DIR}/accent_check_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_chips.h
  ${CMAKE_CURRENT_LIST_DIR}/key_chips.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setting_tile.h
  ${CMAKE_CURRENT_LIST_DIR}/setting_tile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/modal_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sidebar_item.h
  ${CMAKE_CURRENT_LIST_DIR}/sidebar_item.cpp
  ${CMAKE_CURRENT_LIST_DIR}/divider.h
  ${CMAKE_CURRENT_LIST_DIR}/divider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/progress_ring.h
  ${CMAKE_CURRENT_LIST_DIR}/progress_ring.cpp
  ${CMAKE_CURRENT_LIST_DIR}/animated_size_box.h
  ${CMAKE_CURRENT_LIST_DIR}/animated_size_box.cpp
)

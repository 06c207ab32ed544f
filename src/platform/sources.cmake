# Sources of src/platform: interfaces of the platform facilities. Their implementations live in one
# folder per backend.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/multi_window.h
  ${CMAKE_CURRENT_LIST_DIR}/input_hook.h
  ${CMAKE_CURRENT_LIST_DIR}/held_keys.h
  ${CMAKE_CURRENT_LIST_DIR}/held_keys.cpp
  ${CMAKE_CURRENT_LIST_DIR}/privacy_monitor.h
  ${CMAKE_CURRENT_LIST_DIR}/password_windows.h
  ${CMAKE_CURRENT_LIST_DIR}/password_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer.h
  ${CMAKE_CURRENT_LIST_DIR}/pointer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/displays.h
  ${CMAKE_CURRENT_LIST_DIR}/window_manager.h
  ${CMAKE_CURRENT_LIST_DIR}/window_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_presenter.h
  ${CMAKE_CURRENT_LIST_DIR}/window_shape.h
  ${CMAKE_CURRENT_LIST_DIR}/window_shape.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_pixels.h
  ${CMAKE_CURRENT_LIST_DIR}/screen_pixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/process_guard.h
  ${CMAKE_CURRENT_LIST_DIR}/window_launcher.h
  ${CMAKE_CURRENT_LIST_DIR}/loader_tables.h
  ${CMAKE_CURRENT_LIST_DIR}/launch_at_login.h
  ${CMAKE_CURRENT_LIST_DIR}/system_tray.h
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.h
  ${CMAKE_CURRENT_LIST_DIR}/single_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_controller.h
  ${CMAKE_CURRENT_LIST_DIR}/window_controller.cpp
  ${CMAKE_CURRENT_LIST_DIR}/url_opener.h
  ${CMAKE_CURRENT_LIST_DIR}/https_get.h
  ${CMAKE_CURRENT_LIST_DIR}/https_get.cpp
  ${CMAKE_CURRENT_LIST_DIR}/executable_path.h
)
foreach(folder ipc x11 xkb evdev wayland qt sdl pulse audio_device linux dbus)
  include(${CMAKE_CURRENT_LIST_DIR}/${folder}/sources.cmake)
endforeach()

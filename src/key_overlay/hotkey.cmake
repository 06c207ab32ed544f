# The global shortcuts of the keystroke overlay.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hotkey.h
  ${CMAKE_CURRENT_LIST_DIR}/hotkey.cpp
)

# Sources of src/fonts: the application fonts (Inter and the icon fonts), loaded once per process
# and used by every window.
target_sources(tappora_base PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/app_fonts.h
  ${CMAKE_CURRENT_LIST_DIR}/app_fonts.cpp
)

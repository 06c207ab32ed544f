# Pointer position: the toolkit fallback and the X11 query on a private connection.
target_sources(tappora_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/../pointer.h
  ${CMAKE_CURRENT_LIST_DIR}/../pointer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pointer.h
  ${CMAKE_CURRENT_LIST_DIR}/pointer.cpp
)
target_link_libraries(tappora_core PRIVATE PkgConfig::X11LIBS)

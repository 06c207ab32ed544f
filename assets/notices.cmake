# The open-source notices of the settings window: every third-party component that the program
# links or ships, with the Debian packages whose copyright files hold its licence. The texts are
# gathered when the program is built (tools/gather_notices.cmake) and compiled in as resources.
set(tappora_notice_components
  "qt|Qt|libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 qt6-qpa-plugins"
  "qcoro|QCoro|libqcoro6core0 libqcoro6network0"
  "sqlite|SQLite|libsqlite3-0"
  "json|nlohmann/json|nlohmann-json3-dev"
  "sdl2|SDL2|libsdl2-2.0-0"
  "sndfile|libsndfile|libsndfile1"
  "flac|FLAC (libsndfile codec)|libflac12"
  "ogg|Ogg (libsndfile codec)|libogg0"
  "vorbis|Vorbis (libsndfile codec)|libvorbis0a libvorbisenc2"
  "opus|Opus (libsndfile codec)|libopus0"
  "mpg123|mpg123 (libsndfile codec)|libmpg123-0"
  "lame|LAME (libsndfile codec)|libmp3lame0"
  "x11|X11 client libraries|libx11-6 libxi6 libxtst6 libxdamage1 libxfixes3"
  "inter|Inter|fonts-inter"
  "material|Material Icons|fonts-material-design-icons-iconfont")

set(notice_out ${CMAKE_BINARY_DIR}/notices)
set(notice_list ${CMAKE_BINARY_DIR}/notice_components.cmake)
set(notice_ids "")
set(notice_files ${notice_out}/index.tsv ${notice_out}/fluent.txt)
set(notice_copyrights "")
set(notice_list_text "# Generated from assets/notices.cmake.\n")
foreach(entry IN LISTS tappora_notice_components)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 id)
  list(GET fields 1 name)
  list(GET fields 2 packages)
  string(REPLACE " " ";" packages "${packages}")
  list(APPEND notice_ids ${id})
  list(APPEND notice_files ${notice_out}/${id}.txt)
  string(APPEND notice_list_text "set(TAPPORA_NOTICE_${id}_NAME \"${name}\")\nset(TAPPORA_NOTICE_${id}_PACKAGES \"${packages}\")\n")
  foreach(package IN LISTS packages)
    # Checked here as well, so that a missing licence stops the build before anything compiles.
    if(NOT EXISTS /usr/share/doc/${package}/copyright)
      message(FATAL_ERROR "Open-source notices: /usr/share/doc/${package}/copyright is missing (licence of ${name}, package ${package})")
    endif()
    list(APPEND notice_copyrights /usr/share/doc/${package}/copyright)
  endforeach()
endforeach()
string(APPEND notice_list_text "set(TAPPORA_NOTICE_IDS \"${notice_ids}\")\n")
# Rewritten only when the list changes, so that configuring alone gathers nothing again.
file(CONFIGURE OUTPUT ${notice_list} CONTENT "${notice_list_text}" @ONLY)

add_custom_command(
  OUTPUT ${notice_files}
  COMMAND ${CMAKE_COMMAND} -DCOMPONENTS=${notice_list} -DOUT=${notice_out}
          -DFLUENT_FONT=${CMAKE_BINARY_DIR}/assets/fonts/FluentSystemIcons-Regular.ttf
          -DFLUENT_PACKAGE=${CMAKE_BINARY_DIR}/fluent-font/package
          -P ${CMAKE_SOURCE_DIR}/tools/gather_notices.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gather_notices.cmake ${notice_list} ${notice_copyrights}
          ${CMAKE_BINARY_DIR}/fluent-font/fetched.stamp tappora_fluent_font
  COMMENT "Gathering the open-source notices"
  VERBATIM)
qt_add_resources(tappora_settings_window tappora_notices PREFIX /notices BASE ${notice_out} FILES ${notice_files})

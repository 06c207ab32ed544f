# Gathers the open-source notices at build time: for each third-party component, the licence
# texts of the Debian packages it comes from (/usr/share/doc/<package>/copyright) and, for the
# Fluent icon font, the licence its npm package declares. A missing file fails the build.
#
# cmake -DCOMPONENTS=<file> -DOUT=<folder> -DFLUENT_FONT=<ttf> -DFLUENT_PACKAGE=<folder> -P gather_notices.cmake
#   COMPONENTS: a CMake file that sets TAPPORA_NOTICE_IDS and, per id, TAPPORA_NOTICE_<id>_NAME and
#               TAPPORA_NOTICE_<id>_PACKAGES (Debian package names).
#   OUT: receives index.tsv (id, name, version, source: one line per component) and <id>.txt.
#   FLUENT_FONT: the font in the built asset tree; when it is there, FLUENT_PACKAGE (the unpacked
#               npm package) must hold its package.json.

cmake_minimum_required(VERSION 3.25)
include(${COMPONENTS})
file(MAKE_DIRECTORY ${OUT})
set(index "")

function(package_version out package)
  execute_process(COMMAND dpkg-query -W "-f=\${Version}" ${package}
                  OUTPUT_VARIABLE version RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0 OR version STREQUAL "")
    message(FATAL_ERROR "Open-source notices: the package ${package} is not installed (scripts/install-deps.sh installs it)")
  endif()
  set(${out} ${version} PARENT_SCOPE)
endfunction()

foreach(id IN LISTS TAPPORA_NOTICE_IDS)
  set(text "")
  set(seen "")
  set(version "")
  foreach(package IN LISTS TAPPORA_NOTICE_${id}_PACKAGES)
    set(copyright /usr/share/doc/${package}/copyright)
    if(NOT EXISTS ${copyright})
      message(FATAL_ERROR "Open-source notices: ${copyright} is missing (licence of ${TAPPORA_NOTICE_${id}_NAME}, package ${package})")
    endif()
    package_version(package_version ${package})
    if(version STREQUAL "")
      set(version ${package_version})
    endif()
    file(READ ${copyright} content)
    string(SHA256 digest "${content}")
    # Packages built from one source share one text: show it once, naming every package.
    if(digest IN_LIST seen)
      string(APPEND shared_${digest} ", ${package} ${package_version}")
      continue()
    endif()
    list(APPEND seen ${digest})
    set(shared_${digest} "${package} ${package_version}")
    set(content_${digest} "${content}")
  endforeach()
  foreach(digest IN LISTS seen)
    string(APPEND text "From the copyright file of the Debian package ${shared_${digest}}:\n\n${content_${digest}}\n")
  endforeach()
  string(REPLACE ";" ", " packages "${TAPPORA_NOTICE_${id}_PACKAGES}")
  file(WRITE ${OUT}/${id}.txt "${text}")
  string(APPEND index "${id}\t${TAPPORA_NOTICE_${id}_NAME}\t${version}\tDebian: ${packages}\n")
endforeach()

# The Fluent icon font ships only when its npm package could be fetched; then its licence must be
# there as well.
set(fluent_text "")
if(EXISTS ${FLUENT_FONT})
  set(manifest ${FLUENT_PACKAGE}/package.json)
  if(NOT EXISTS ${manifest})
    message(FATAL_ERROR "Open-source notices: ${manifest} is missing (licence of the Fluent icon font)")
  endif()
  file(READ ${manifest} json)
  foreach(key name version license description)
    string(JSON npm_${key} ERROR_VARIABLE missing GET "${json}" ${key})
    if(missing)
      message(FATAL_ERROR "Open-source notices: ${manifest} has no \"${key}\"")
    endif()
  endforeach()
  string(JSON npm_repository ERROR_VARIABLE missing GET "${json}" repository url)
  if(missing)
    set(npm_repository "(not given)")
  endif()
  string(CONCAT fluent_text "The icon font FluentSystemIcons-Regular comes from the npm package ${npm_name} ${npm_version}.\n"
                  "${npm_description}\n\n"
                  "Licence declared by the package: ${npm_license}\n"
                  "Source repository: ${npm_repository}\n")
  # A licence file of the package, when it brings one, follows in full.
  file(GLOB licence_files ${FLUENT_PACKAGE}/LICENSE* ${FLUENT_PACKAGE}/LICENCE* ${FLUENT_PACKAGE}/license*)
  foreach(licence IN LISTS licence_files)
    file(READ ${licence} content)
    get_filename_component(licence_name ${licence} NAME)
    string(APPEND fluent_text "\n${licence_name}:\n\n${content}\n")
  endforeach()
  string(APPEND index "fluent\tFluent System Icons\t${npm_version}\tnpm: ${npm_name}\n")
endif()
file(WRITE ${OUT}/fluent.txt "${fluent_text}")
file(WRITE ${OUT}/index.tsv "${index}")

# tappora_wayland_protocol(<target> <name> <xml>) generates the client code of a Wayland protocol
# with wayland-scanner into the build folder (<name>-client-protocol.h, <name>-protocol.c) and adds
# it to <target>, whose sources then include the header by name.
function(tappora_wayland_protocol target name xml)
  set(out ${CMAKE_BINARY_DIR}/generated/wayland)
  file(MAKE_DIRECTORY ${out})
  add_custom_command(
    OUTPUT ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c
    COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client-protocol.h
    COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
    DEPENDS ${xml}
    VERBATIM)
  target_sources(${target} PRIVATE ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c)
  target_include_directories(${target} PRIVATE ${out})
endfunction()

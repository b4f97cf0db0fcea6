# SPDX-License-Identifier: GPL-3.0-or-later
#
# Debian's hardening, as dpkg-buildflags gives it with DEB_BUILD_MAINT_OPTIONS=hardening=+all
# (fortified functions, the stack protector, format checks, full RELRO, bind now), for every
# build but Debug (fortification needs optimisation) and the sanitizer builds. The build
# type keeps choosing optimisation and debug information, and file paths are not remapped.
if(NOT VELMORA_DEB_BUILDFLAGS OR VELMORA_SANITIZE_THREAD OR VELMORA_FUZZ)
  return()
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: building without Debian's hardening flags")
  return()
endif()

function(velmora_deb_buildflags kind result)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.?|g[0-9]?|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
  set(${result} ${flags} PARENT_SCOPE)
endfunction()

velmora_deb_buildflags(CPPFLAGS cppflags)
velmora_deb_buildflags(CXXFLAGS cxxflags)
velmora_deb_buildflags(LDFLAGS ldflags)
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${cppflags};${cxxflags}>")
add_link_options("$<$<NOT:$<CONFIG:Debug>>:${ldflags}>")
message(STATUS "Debian hardening flags: ${cppflags} ${cxxflags} ${ldflags}")

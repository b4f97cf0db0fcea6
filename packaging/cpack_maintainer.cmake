# SPDX-License-Identifier: GPL-3.0-or-later
# Read by cpack before it builds the package: the maintainer configured with
# VELMORA_PACKAGE_MAINTAINER, else the one Debian's tools take from the environment.
if(CPACK_DEBIAN_PACKAGE_MAINTAINER STREQUAL "" AND NOT "$ENV{DEBFULLNAME}" STREQUAL ""
   AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
if(NOT CPACK_DEBIAN_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<> ]+@[^<> ]+>$")
  message(FATAL_ERROR
    "Name the package's maintainer, \"Name <address>\": cmake -DVELMORA_PACKAGE_MAINTAINER=... "
    "or DEBFULLNAME and DEBEMAIL in cpack's environment (now: "
    "\"${CPACK_DEBIAN_PACKAGE_MAINTAINER}\")")
endif()

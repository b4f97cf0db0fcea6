# SPDX-License-Identifier: GPL-3.0-or-later
# Run by cpack once the package's files are staged: the Debian changelog, each entry signed
# by the package's maintainer, compressed as Debian wants it (gzip -9n, no time stamp).
set(doc_dir ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_VELMORA_DOC_DIR})
set(VELMORA_CHANGELOG_MAINTAINER "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
configure_file(${CPACK_VELMORA_CHANGELOG} ${doc_dir}/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${doc_dir}/changelog RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${doc_dir}/changelog")
endif()

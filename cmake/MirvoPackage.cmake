# Debian packages of the installed parts (cmake/MirvoInstall.cmake), built
# by CPack: `make package`, or `cpack -G DEB` in the build folder. The
# packages install under /usr:
#
#   libmirvo32-3    the library, in the multiarch folder
#   libmirvo32-dev  headers, pkg-config file, CMake package, mirvo32(3)
#   mirvo           the program with its tools, files and manual pages; the
#                   bank's settings in /etc/mirvo/Mirvo.ini (a conffile)
#   python3-mirvo   the Python binding
#
# scripts/check-packages.sh checks what they hold (`make package` runs it).

# The ABI of libmirvo32.so.3 is the one of version 3.0: a program built
# against it needs that version or a newer one of the same soname.
set(MIRVO_ABI_VERSION 3.0)

set(MIRVO_DEB_VERSION ${PROJECT_VERSION})
set(MIRVO_DEB_RELEASE 1)
set(MIRVO_DEB_FULL_VERSION ${MIRVO_DEB_VERSION}-${MIRVO_DEB_RELEASE})
set(MIRVO_DEB_PACKAGES library libmirvo32-3 development libmirvo32-dev program mirvo python python3-mirvo)

# Every package carries the copyright and the compressed changelog Debian
# asks for.
set(MIRVO_DEB_DOC ${CMAKE_BINARY_DIR}/install/doc)
file(MAKE_DIRECTORY ${MIRVO_DEB_DOC})
execute_process(COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/cmake/debian/changelog
                OUTPUT_FILE ${MIRVO_DEB_DOC}/changelog.Debian.gz)
set(i 0)
list(LENGTH MIRVO_DEB_PACKAGES n)
while(i LESS n)
  list(GET MIRVO_DEB_PACKAGES ${i} component)
  math(EXPR i "${i} + 1")
  list(GET MIRVO_DEB_PACKAGES ${i} package)
  math(EXPR i "${i} + 1")
  string(TOUPPER ${component} C)
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${package})
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright ${MIRVO_DEB_DOC}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endwhile()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirvo)
set(CPACK_PACKAGE_VENDOR Kavelin)
set(CPACK_PACKAGE_CONTACT "Kavelin <mirvo@kavelin.no>")
set(CPACK_PACKAGE_VERSION ${MIRVO_DEB_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library development program python)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${MIRVO_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.kavelin.no/mirvo")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
# The files under /etc and /var (cmake/MirvoInstall.cmake) are installed
# below the package's root, not into the building machine's.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
# The shlibs file for the dependencies of programs built against the
# library: its ABI version, not this build's exact one.
set(MIRVO_DEB_CONTROL ${CMAKE_BINARY_DIR}/install/debian)
file(MAKE_DIRECTORY ${MIRVO_DEB_CONTROL}/libmirvo32-3)
file(WRITE ${MIRVO_DEB_CONTROL}/libmirvo32-3/shlibs "libmirvo32 3 libmirvo32-3 (>= ${MIRVO_ABI_VERSION})\n")
# The dynamic loader's cache is brought up to date by dpkg's trigger alone.
# CPack would add postinst and postrm scripts that run ldconfig as well
# unless the package names its own; naming ones that do not exist keeps the
# package without maintainer scripts.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/cmake/debian/triggers ${MIRVO_DEB_CONTROL}/libmirvo32-3/shlibs
    ${MIRVO_DEB_CONTROL}/libmirvo32-3/none/postinst ${MIRVO_DEB_CONTROL}/libmirvo32-3/none/postrm)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION "loan calculation library for Norwegian banks
Mirvo32 calculates installment loans (annuity and serial), framework loans
and portfolios of loans: term amounts, effective interest rates, totals and
payment schedules, read through a C interface of keyword=value texts.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libmirvo32-3 (= ${MIRVO_DEB_FULL_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "loan calculation library for Norwegian banks - development files
The C headers of Mirvo32, its pkg-config file (mirvo32) and its CMake
package (find_package(Mirvo32), target Mirvo32::mirvo32).")

set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libmirvo32-3 (>= ${MIRVO_ABI_VERSION}), fonts-liberation2, libjs-chart.js")
# E-mail attachments (xdg-email) and handing a downloaded update to the
# system's installer (xdg-open).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS "xdg-utils, qt6-xdgdesktopportal-platformtheme")
# The bank's settings and the log (cmake/MirvoInstall.cmake), which come with
# the desktop program.
if(TARGET Mirvo)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_CONTROL_EXTRA
      ${CMAKE_SOURCE_DIR}/cmake/debian/mirvo/conffiles ${CMAKE_SOURCE_DIR}/cmake/debian/mirvo/postrm)
endif()
list(JOIN MIRVO_INSTALLED_TOOLS ", " MIRVO_TOOL_LIST)
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION "loan calculation for bank advisers
Mirvo is the desktop program bank advisers use to calculate loans: cases of
several loans, configurable input windows, key figures, payment schedules,
printed and PDF reports. The package also holds the command-line tools:
${MIRVO_TOOL_LIST}.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any, libmirvo32-3 (>= ${MIRVO_ABI_VERSION})")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-dask, python3-distributed, python3-pandas")
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "loan calculation library for Norwegian banks - Python 3 binding
The package mirvo calculates loans through libmirvo32: Loan, Portfolio and
FrameworkLoan, many loans at once on threads (calculate_many), and the
loans of a Dask DataFrame on a cluster (mirvo.dask).")

include(CPack)

# Install rules (`cmake --install build --prefix <prefix>`), in Debian's
# layout and in four parts that become the Debian packages of
# cmake/MirvoPackage.cmake:
#
#   library      <libdir>/libmirvo32.so.3
#   development  <includedir>/mirvo32/*.h, the libmirvo32.so link,
#                <libdir>/pkgconfig/mirvo32.pc, <libdir>/cmake/Mirvo32/
#   program      lib/mirvo/ (the program folder: Mirvo, the command-line tools
#                and the files kept beside the program), bin/mirvo and
#                bin/mirvo-* as links into it, the desktop entry, the MIME
#                type of case files and the icon under share/
#   python       lib/python3/dist-packages/mirvo
#
# Every path inside the tree is relative (run paths through $ORIGIN, the
# pkg-config file through ${pcfiledir}, the CMake package through its own
# place, the Python binding through a path from its folder), so an installed
# tree works wherever it is put and wherever it is moved.

set(MIRVO_PROGRAM_DIR lib/mirvo)
set(MIRVO_PYTHON_DIR lib/python3/dist-packages)

# mirvo_relative(<var> <from> <to>): the path from one folder of the
# installed tree to another, both relative to the prefix.
function(mirvo_relative var from to)
  file(RELATIVE_PATH rel /mirvo-prefix/${from} /mirvo-prefix/${to})
  string(REGEX REPLACE "/+$" "" rel "${rel}")
  if(rel STREQUAL "")
    set(rel .)
  endif()
  set(${var} ${rel} PARENT_SCOPE)
endfunction()

# ---- The library and its development files --------------------------------
install(TARGETS mirvo32 EXPORT Mirvo32Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development)
install(FILES ${CMAKE_SOURCE_DIR}/calc/include/mirvo32.h ${CMAKE_SOURCE_DIR}/calc/include/mirvo32_com.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/mirvo32 COMPONENT development)

mirvo_relative(MIRVO_PC_TO_PREFIX ${CMAKE_INSTALL_LIBDIR}/pkgconfig "")
configure_file(${CMAKE_SOURCE_DIR}/cmake/mirvo32.pc.in ${CMAKE_BINARY_DIR}/install/mirvo32.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/mirvo32.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

include(CMakePackageConfigHelpers)
set(MIRVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Mirvo32)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/Mirvo32Config.cmake.in
  ${CMAKE_BINARY_DIR}/install/Mirvo32Config.cmake INSTALL_DESTINATION ${MIRVO_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/Mirvo32ConfigVersion.cmake
  VERSION 3.0 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/install/Mirvo32Config.cmake
              ${CMAKE_BINARY_DIR}/install/Mirvo32ConfigVersion.cmake
  DESTINATION ${MIRVO_CMAKE_DIR} COMPONENT development)
install(EXPORT Mirvo32Targets NAMESPACE Mirvo32:: DESTINATION ${MIRVO_CMAKE_DIR} COMPONENT development)

# ---- The program folder --------------------------------------------------
# The program and the tools live together in the program folder, where the
# folder manager looks for the files kept beside the program; bin/ holds
# links to them. Tools that are not part of this build are left out.
mirvo_relative(MIRVO_PROGRAM_TO_LIB ${MIRVO_PROGRAM_DIR} ${CMAKE_INSTALL_LIBDIR})
mirvo_relative(MIRVO_BIN_TO_PROGRAM ${CMAKE_INSTALL_BINDIR} ${MIRVO_PROGRAM_DIR})
set(MIRVO_LINK_DIR ${CMAKE_BINARY_DIR}/install/bin)
file(MAKE_DIRECTORY ${MIRVO_LINK_DIR})
foreach(program Mirvo mirvo-calc mirvo-sak mirvo-fmt mirvo-expr mirvo-rtf2pdf mirvo-oppsett mirvo-web)
  if(NOT TARGET ${program})
    continue()
  endif()
  set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${MIRVO_PROGRAM_TO_LIB}")
  install(TARGETS ${program} RUNTIME DESTINATION ${MIRVO_PROGRAM_DIR} COMPONENT program)
  # The program is started as `mirvo`, the tools by their own names.
  string(TOLOWER ${program} command)
  file(CREATE_LINK ${MIRVO_BIN_TO_PROGRAM}/${program} ${MIRVO_LINK_DIR}/${command} SYMBOLIC)
  install(FILES ${MIRVO_LINK_DIR}/${command} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  if(NOT program STREQUAL "Mirvo")
    list(APPEND MIRVO_INSTALLED_TOOLS ${program})
  endif()
endforeach()

if(TARGET Mirvo)
  # The shipped files beside the program (configuration, its ID, fields,
  # help); the desktop integration goes to share/.
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${MIRVO_PROGRAM_DIR} COMPONENT program
    PATTERN desktop EXCLUDE PATTERN systemd EXCLUDE)
  set(desktop ${CMAKE_SOURCE_DIR}/data/desktop)
  install(FILES ${desktop}/kavelin-mirvo.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
  install(FILES ${desktop}/kavelin-mirvo-mvs.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages COMPONENT program)
  install(FILES ${desktop}/mirvo.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT program)
endif()

# ---- The system's places for the bank's settings and the log --------------
# An installation from the packages keeps nothing that changes in the program
# folder: the redirect file Mirvo.dir there names /etc/mirvo/ as the
# configuration folder (the bank's own configuration, help texts and state),
# and the program folder's settings file Mirvo.ini is a link to
# /etc/mirvo/Mirvo.ini, a conffile with the section [Deployment], so an upgrade
# keeps the bank's settings and the program and mirvo-oppsett read and write
# them there. The log Mirvo.log (written by a user who may write the program
# folder, with the switch LOGG) is a link into /var/log/mirvo/.
#
# These need the system's absolute places, so they belong to the packages
# alone (CPack installs the components one by one): a whole installation into
# a prefix (`cmake --install`) leaves them out and stays movable, with its
# settings in its program folder.
if(TARGET Mirvo)
  set(MIRVO_SYSTEM_DIR ${CMAKE_BINARY_DIR}/install/system)
  file(MAKE_DIRECTORY ${MIRVO_SYSTEM_DIR})
  file(WRITE ${MIRVO_SYSTEM_DIR}/Mirvo.dir "[Path]\nLocalPath=/etc/mirvo/\n")
  file(CREATE_LINK /etc/mirvo/Mirvo.ini ${MIRVO_SYSTEM_DIR}/Mirvo.ini SYMBOLIC)
  file(CREATE_LINK /var/log/mirvo/Mirvo.log ${MIRVO_SYSTEM_DIR}/Mirvo.log SYMBOLIC)
  install(FILES ${MIRVO_SYSTEM_DIR}/Mirvo.dir ${MIRVO_SYSTEM_DIR}/Mirvo.ini ${MIRVO_SYSTEM_DIR}/Mirvo.log
    DESTINATION ${MIRVO_PROGRAM_DIR} COMPONENT program EXCLUDE_FROM_ALL)
  install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/mirvo/Mirvo.ini
    DESTINATION /etc/mirvo COMPONENT program EXCLUDE_FROM_ALL)
  install(DIRECTORY DESTINATION /var/log/mirvo COMPONENT program EXCLUDE_FROM_ALL)
endif()

# The calculation service's systemd unit (started with
# `systemctl enable --now mirvo-web`).
if(TARGET mirvo-web)
  install(FILES ${CMAKE_SOURCE_DIR}/data/systemd/mirvo-web.service
    DESTINATION lib/systemd/system COMPONENT program)
  # The calculator page's chart library is Debian's (libjs-chart.js), linked
  # into the page's folder beside the program.
  set(chart_link ${CMAKE_BINARY_DIR}/install/www/chart.min.js)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install/www)
  file(CREATE_LINK /usr/share/javascript/chart.js/chart.min.js ${chart_link} SYMBOLIC)
  install(FILES ${chart_link} DESTINATION ${MIRVO_PROGRAM_DIR}/www/vendor COMPONENT program)
endif()

# ---- The Python binding --------------------------------------------------
# The binding loads the library through the path from its own folder to the
# library folder, so an installed binding follows its installed library.
mirvo_relative(MIRVO_PYTHON_TO_LIB ${MIRVO_PYTHON_DIR}/mirvo ${CMAKE_INSTALL_LIBDIR})
file(WRITE ${CMAKE_BINARY_DIR}/install/_installed.py
  "# Written at installation: where the library lies, seen from this folder.\n"
  "LIBRARY = \"${MIRVO_PYTHON_TO_LIB}/libmirvo32.so.3\"\n")
install(DIRECTORY ${CMAKE_SOURCE_DIR}/python/mirvo DESTINATION ${MIRVO_PYTHON_DIR} COMPONENT python
  FILES_MATCHING PATTERN "*.py" PATTERN "py.typed" PATTERN __pycache__ EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/install/_installed.py
  DESTINATION ${MIRVO_PYTHON_DIR}/mirvo COMPONENT python)

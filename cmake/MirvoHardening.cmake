# The hardening Debian builds its packages with (dpkg-buildflags): position
# independent executables, the strong stack protector and stack clash
# protection, checked buffer functions (_FORTIFY_SOURCE=2), control-flow
# protection on x86-64, and relocations made read-only after loading with
# all symbols bound at start (-z relro -z now). `make package` checks the
# packaged programs and library with hardening-check.
#
# Every optimised build has it, so the tests run what is shipped. Builds
# under a sanitizer or for fuzzing bring their own instrumentation, and
# _FORTIFY_SOURCE needs the optimiser, so Debug builds go without.

option(MIRVO_HARDENING "Build with Debian's hardening flags (optimised builds without sanitizers)" ON)

set(MIRVO_HARDENED OFF)
if(MIRVO_HARDENING AND NOT MIRVO_SANITIZE AND NOT MIRVO_TSAN AND NOT MIRVO_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(MIRVO_HARDENED ON)
endif()

if(MIRVO_HARDENED)
  # PIE for executables: with this, CMAKE_POSITION_INDEPENDENT_CODE also
  # links them with -pie.
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  # A build type's own -D_FORTIFY_SOURCE (none by default) would clash.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong
                      -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    add_compile_options(-fcf-protection)
  endif()
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

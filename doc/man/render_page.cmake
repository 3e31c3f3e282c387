# Builds one manual page: cmake -DIN=<source> -DOUT=<page> -DVERSION=<v>
# -DDATE=<yyyy-mm-dd> [-DPROGRAM=<program>] -P render_page.cmake
#
# Writes <page> and <page>.gz (gzip -9n, as Debian installs pages). In the
# source, @MIRVO_VERSION@ and @MIRVO_MAN_DATE@ are filled in. A place marked
#
#   .\" <<--felter --roff>>
#   (text kept while the program cannot write the list)
#   .\" <</--felter --roff>>
#
# gets what PROGRAM writes when run with the options between the brackets,
# once its --help names the first of them; a program that names the option
# but fails with it stops the build.

foreach(var IN ITEMS IN OUT VERSION DATE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "render_page.cmake: ${var} is not set")
  endif()
endforeach()

file(READ ${IN} text)
string(REPLACE "@MIRVO_VERSION@" "${VERSION}" text "${text}")
string(REPLACE "@MIRVO_MAN_DATE@" "${DATE}" text "${text}")

if(DEFINED PROGRAM)
  execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed (${rc})")
  endif()
  set(rest "${text}")
  set(text "")
  while(rest MATCHES "\\.\\\\\" <<([^>/]+)>>\n")
    set(options "${CMAKE_MATCH_1}")
    set(open ".\\\" <<${options}>>\n")
    set(close ".\\\" <</${options}>>\n")
    string(FIND "${rest}" "${open}" from)
    string(FIND "${rest}" "${close}" to)
    if(to LESS from)
      message(FATAL_ERROR "${IN}: <<${options}>> is not closed")
    endif()
    string(SUBSTRING "${rest}" 0 ${from} before)
    string(LENGTH "${open}" n)
    math(EXPR inner_from "${from} + ${n}")
    math(EXPR inner_length "${to} - ${inner_from}")
    string(SUBSTRING "${rest}" ${inner_from} ${inner_length} inner)
    string(LENGTH "${close}" n)
    math(EXPR after "${to} + ${n}")
    string(SUBSTRING "${rest}" ${after} -1 rest)

    separate_arguments(argv UNIX_COMMAND "${options}")
    list(GET argv 0 first)
    if(help MATCHES "${first}")
      execute_process(COMMAND ${PROGRAM} ${argv} OUTPUT_VARIABLE inner RESULT_VARIABLE rc
                      ERROR_VARIABLE err)
      if(NOT rc EQUAL 0 OR inner STREQUAL "")
        message(FATAL_ERROR "${PROGRAM} ${options} failed (${rc}): ${err}")
      endif()
      if(NOT inner MATCHES "\n$")
        string(APPEND inner "\n")
      endif()
    endif()
    string(APPEND text "${before}${open}${inner}${close}")
  endwhile()
  string(APPEND text "${rest}")
endif()

file(WRITE ${OUT} "${text}")
execute_process(COMMAND gzip -9nc ${OUT} OUTPUT_FILE ${OUT}.gz RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip ${OUT} failed")
endif()

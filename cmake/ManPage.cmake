# Writes a program's manual page, gzip-compressed, from its own --help and
# --version (help2man), so the page cannot drift from what the program says.
# With COMMANDS set, the usage of every command the general help lists
# ("help COMMAND") is added as a section of its own.
#   cmake -DPROGRAM=exe -DNAME=vantrel-cli -DSUMMARY=text [-DCOMMANDS=ON] -DOUT=dir -P ManPage.cmake
foreach(var PROGRAM NAME SUMMARY OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ManPage.cmake needs -D${var}")
  endif()
endforeach()
find_program(HELP2MAN help2man REQUIRED)
find_program(GZIP gzip REQUIRED)

# roff text of a help output kept as it is (no filling), dots and backslashes escaped.
function(roff_verbatim text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

set(include_file ${OUT}/${NAME}.h2m)
set(sections "[SEE ALSO]\n")
if(NAME STREQUAL "vantrel")
  string(APPEND sections ".BR vantrel-cli (1)\n")
else()
  string(APPEND sections ".BR vantrel (1)\n")
endif()
if(COMMANDS)
  execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE general RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed: ${code}")
  endif()
  string(REGEX MATCH "\nCommands:\n(  [^\n]+\n)+" listed "${general}")
  string(REGEX MATCHALL "\n  [a-z-]+ " names "${listed}")
  string(APPEND sections "[COMMAND USAGE]\n")
  foreach(name ${names})
    string(STRIP "${name}" name)
    if(name STREQUAL "help")
      continue()
    endif()
    execute_process(COMMAND ${PROGRAM} help ${name} OUTPUT_VARIABLE usage RESULT_VARIABLE code)
    if(NOT code EQUAL 0)
      message(FATAL_ERROR "${PROGRAM} help ${name} failed: ${code}")
    endif()
    roff_verbatim("${usage}" body)
    string(APPEND sections ".SS ${name}\n${body}")
  endforeach()
endif()
file(WRITE ${include_file} "${sections}")

# Only the first line of --version (name and version): the build details
# would otherwise land in the description.
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE version RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --version failed: ${code}")
endif()
string(REGEX REPLACE "\n.*" "" version "${version}")
execute_process(
  COMMAND ${HELP2MAN} --no-info --version-string=${version} --section=1 --name=${SUMMARY} --include=${include_file}
          --output=${OUT}/${NAME}.1 ${PROGRAM}
  RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "help2man ${PROGRAM} failed: ${code}")
endif()
# -n: no name or time stamp in the archive, so equal pages give equal files.
execute_process(COMMAND ${GZIP} -9nf ${OUT}/${NAME}.1 RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "gzip ${OUT}/${NAME}.1 failed: ${code}")
endif()

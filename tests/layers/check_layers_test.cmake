# The layer check on a tree made for the test: clean, it passes; with any one
# include that runs up the floors, in any of the forms a compiler reads, it
# fails and names the file. CHECK is the check the build runs, WORK a folder
# to build the tree in.
cmake_minimum_required(VERSION 3.16)
set(tree "${WORK}/tree")
file(REMOVE_RECURSE "${tree}")
set(layers "low,left+right,high")
file(WRITE "${tree}/low/low.h" "#pragma once\n")
file(WRITE "${tree}/low/sub/deep.h" "#pragma once\n")
file(WRITE "${tree}/left/left.h" "#pragma once\n")
file(WRITE "${tree}/right/right.h" "#pragma once\n")
file(WRITE "${tree}/high/high.h" "#pragma once\n")
file(WRITE "${tree}/bench/bench.h" "#pragma once\n")
# What is allowed: down the floors, within a folder, the system's headers.
file(WRITE "${tree}/low/low.cpp"
     "#include \"low/low.h\"\n#include \"low.h\"\n#include \"sub/deep.h\"\n#include <cstdio>\n#include <sys/time.h>\n")
file(WRITE "${tree}/low/sub/deep.cpp" "#include \"deep.h\"\n#include \"../low.h\"\n#include <low/low.h>\n")
file(WRITE "${tree}/left/left.cpp" "#include \"left/left.h\"\n#  include <low/sub/deep.h>\n")
file(WRITE "${tree}/high/high.cpp"
     "#include \"high/high.h\"\n#include \"left/left.h\"\n#include \"right/right.h\"\n  #include \"../low/low.h\"\n")
# A comment that mentions an include is no include.
file(APPEND "${tree}/low/low.cpp" "// #include \"high/high.h\"\n")

function(check expect_failure what)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DLAYERS=${layers} -DROOT=${tree} -P "${CHECK}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expect_failure AND result EQUAL 0)
    message(FATAL_ERROR "not caught: ${what}")
  elseif(NOT expect_failure AND NOT result EQUAL 0)
    message(FATAL_ERROR "refused, though allowed: ${what}\n${err}")
  endif()
  set(check_output "${err}" PARENT_SCOPE)
endfunction()

check(FALSE "the clean tree")

# Each form, planted alone in a file of its own; the check must name that file.
set(forms
    "low/planted.cpp|#include \"high/high.h\""
    "low/planted.cpp|#include <high/high.h>"
    "low/planted.cpp|#  include \"high/high.h\""
    "low/planted.cpp|#\tinclude\t<high/high.h>"
    "low/planted.cpp|   #include \"high/high.h\""
    "low/planted.cpp|\t#  include \"high/high.h\" // trailing words"
    "low/planted.cpp|#include \"../high/high.h\""
    "low/planted.cpp|#include \"./../high/high.h\""
    "low/planted.cpp|#include \"low/../high/high.h\""
    "low/sub/planted.cpp|#include \"high/high.h\""
    "low/sub/planted.cpp|#include \"../../high/high.h\""
    "low/sub/more/planted.h|#include <high/high.h>"
    "low/planted.h|#include \"left/left.h\""
    "left/planted.cpp|#include \"right/right.h\""
    "left/planted.cpp|#include \"../right/right.h\""
    "right/sub/planted.cpp|#include <left/left.h>"
    "low/planted.cpp|#include \"bench/bench.h\""
    "high/planted.cpp|#include \"../bench/bench.h\"")
set(count 0)
foreach(form ${forms})
  string(REPLACE "|" ";" parts "${form}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  file(WRITE "${tree}/${file}" "#pragma once\n${line}\n")
  check(TRUE "${line} in ${file}")
  string(FIND "${check_output}" "${file}" named)
  if(named EQUAL -1)
    message(FATAL_ERROR "${line} in ${file} refused, but the file is not named:\n${check_output}")
  endif()
  file(REMOVE "${tree}/${file}")
  math(EXPR count "${count} + 1")
endforeach()
check(FALSE "the clean tree again")
message(STATUS "${count} planted includes caught, the clean tree passed")

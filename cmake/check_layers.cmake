# Fails when a source of one subsystem includes a header of a subsystem on a
# floor above its own, of a neighbour on its own floor, or of a folder that
# is no subsystem. LAYERS lists the floors from the bottom up, separated by
# commas; subsystems that share a floor are joined by "+". The tests,
# benchmarks and fuzz targets sit above them all.
#
# Every form of include counts: quotes or angle brackets, blanks before and
# after the "#", paths through "./" and "../", and the files of subfolders,
# which belong to their subsystem. An include names a file of the tree when
# that file exists, from the root or from the including file's folder;
# anything else (<cstdio>, <sys/time.h>) is the system's.
cmake_minimum_required(VERSION 3.16)
string(REPLACE "," ";" floors "${LAYERS}")
get_filename_component(root "${ROOT}" ABSOLUTE)
# floor_of_<folder>: the index of its floor.
set(index 0)
set(folders "")
foreach(floor ${floors})
  string(REPLACE "+" ";" members "${floor}")
  foreach(folder ${members})
    set(floor_of_${folder} ${index})
    list(APPEND folders ${folder})
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
set(failures "")
foreach(folder ${folders})
  file(GLOB_RECURSE sources "${root}/${folder}/*.h" "${root}/${folder}/*.hpp" "${root}/${folder}/*.cpp"
       "${root}/${folder}/*.cc" "${root}/${folder}/*.inc")
  foreach(src ${sources})
    get_filename_component(here "${src}" DIRECTORY)
    file(STRINGS "${src}" includes REGEX "${include_line}")
    foreach(inc ${includes})
      string(REGEX REPLACE "${include_line}.*" "\\1" path "${inc}")
      # The file it names: from the including file's folder first (as the
      # compiler looks for a quoted name), then from the root.
      set(target "")
      foreach(base "${here}" "${root}")
        get_filename_component(candidate "${path}" ABSOLUTE BASE_DIR "${base}")
        if(target STREQUAL "" AND EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
          set(target "${candidate}")
        endif()
      endforeach()
      if(target STREQUAL "")
        continue()
      endif()
      file(RELATIVE_PATH rel_target "${root}" "${target}")
      string(REGEX REPLACE "/.*" "" target_folder "${rel_target}")
      set(ok FALSE)
      if(rel_target MATCHES "^\\.\\./")
        # Outside the tree: the system's.
        set(ok TRUE)
      elseif(target_folder STREQUAL folder)
        set(ok TRUE)
      elseif(DEFINED floor_of_${target_folder} AND floor_of_${target_folder} LESS floor_of_${folder})
        set(ok TRUE)
      endif()
      if(NOT ok)
        file(RELATIVE_PATH rel "${root}" "${src}")
        string(STRIP "${inc}" shown)
        list(APPEND failures "${rel}: ${shown}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "includes that run up the floors (bottom up: ${LAYERS}):\n  ${text}")
endif()

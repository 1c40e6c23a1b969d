# Cross build for 32-bit x86 Linux.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER   i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static executables: the host has no i386 libc installed.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# An x86_64 kernel with IA32 emulation runs static i686 binaries itself,
# about 4x faster than qemu-i386.  Probe once; fall back to qemu-i386.
if(NOT DEFINED CACHE{KELVARIS_I686_RUNS_NATIVE})
  set(_probe_dir "${CMAKE_BINARY_DIR}/i686-probe")
  file(MAKE_DIRECTORY "${_probe_dir}")
  file(WRITE "${_probe_dir}/probe.c" "int main(void) { return 42; }\n")
  execute_process(
    COMMAND i686-linux-gnu-gcc -static -o "${_probe_dir}/probe" "${_probe_dir}/probe.c"
    RESULT_VARIABLE _probe_cc OUTPUT_QUIET ERROR_QUIET)
  set(_native OFF)
  if(_probe_cc EQUAL 0)
    execute_process(COMMAND "${_probe_dir}/probe"
      RESULT_VARIABLE _probe_run OUTPUT_QUIET ERROR_QUIET)
    if(_probe_run EQUAL 42)
      set(_native ON)
    endif()
  endif()
  set(KELVARIS_I686_RUNS_NATIVE ${_native} CACHE BOOL
      "The host kernel runs i686 executables without an emulator")
endif()
if(NOT KELVARIS_I686_RUNS_NATIVE)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/i686-linux-gnu)
endif()

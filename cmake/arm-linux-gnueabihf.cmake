# Cross build for 32-bit ARM Linux (hard float); tests run under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_C_COMPILER   arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)

set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static executables: no target libraries needed at run time.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/arm-linux-gnueabihf)

# ARMv7 has no 64-bit count-trailing-zeros: __builtin_ctzll becomes a call to
# libgcc's __ctzdi2.  Under qemu-arm the 16-bit tables made perft about a third
# faster and search no slower, so this build uses them unless told otherwise.
set(KELVARIS_TABLE_BITS ON CACHE BOOL "Use the 16-bit tables instead of the bit-scan and popcount builtins")

# GCC notes that std::vector iterators are passed differently since GCC 7.1;
# everything here is built with one compiler, so the note says nothing.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

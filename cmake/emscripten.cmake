# Toolchain for the web build: emscripten's own, found through em-config,
# with the code generation the browser build is measured with.
#   cmake -S . -B build-web/cmake -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
if(NOT KELVARIS_EMSCRIPTEN_ROOT)
  execute_process(COMMAND em-config EMSCRIPTEN_ROOT
    OUTPUT_VARIABLE KELVARIS_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found)
  if(NOT found EQUAL 0 OR NOT KELVARIS_EMSCRIPTEN_ROOT)
    message(FATAL_ERROR "em-config is not there: install emscripten (Debian: apt-get install emscripten)")
  endif()
  set(KELVARIS_EMSCRIPTEN_ROOT ${KELVARIS_EMSCRIPTEN_ROOT} CACHE INTERNAL "")
endif()
include(${KELVARIS_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Link-time optimisation lets wasm-opt and LLVM inline across the engine's
# files, and bulk memory turns memcpy/memset into single instructions: with
# both, the search runs a few per cent faster in node and in Chromium.
set(CMAKE_CXX_FLAGS_INIT "-flto -mbulk-memory")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-flto -mbulk-memory")

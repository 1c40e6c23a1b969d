// The name the engine announces in either protocol. The version comes from
// the build (the project's version in CMakeLists.txt); the Linux and Windows
// builds add their build tag.
#pragma once

#if !defined(KELVARIS_VERSION)
#error "the build defines KELVARIS_VERSION"
#endif
#if defined(__APPLE__)
#define KELVARIS_NAME "Kelvaris " KELVARIS_VERSION
#else
#define KELVARIS_NAME "Kelvaris " KELVARIS_VERSION " QZ"
#endif

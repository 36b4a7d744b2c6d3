#pragma once
// Paths that the build compiles into its programs: files of the build folder (the OpenCV module, the
// stand-in application server) and of the source tree (the application's package, the fuzzers' kept
// inputs), each given as a macro KESTREL_<NAME>. A build that was installed or moved keeps finding them
// through the environment variable of the same name, which overrides the compiled-in path at run time.

#include <string>

// The value of the environment variable `variable` when it is set and not empty, else `builtIn`.
std::string buildPath(const char* variable, const char* builtIn);

// The path of the macro KESTREL_<NAME>, or its override: KESTREL_BUILD_PATH(KESTREL_APP_SERVER).
#define KESTREL_BUILD_PATH(macro) buildPath(#macro, macro)

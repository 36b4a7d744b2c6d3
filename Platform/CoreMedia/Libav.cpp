#define KESTREL_LIBAV_LOADER
#include "Platform/CoreMedia/Libav.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {
// The libraries by the names their programs are linked against (the major versions of the headers).
const char* const kLibraries[] = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

[[noreturn]] void cannotLoad(const std::string& reason) {
    std::fprintf(stderr, "FFmpeg's libraries cannot be loaded: %s\n", reason.c_str());
    std::abort();
}

LibavFunctions* load() {
    // Kept for the life of the process: what they make (frames, packets, codecs) may live as long.
    std::vector<void*> handles;
    for (const char* library : kLibraries) {
        void* handle = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            cannotLoad(error ? error : library);
        }
        handles.push_back(handle);
    }
    auto find = [&](const char* name) {
        for (void* handle : handles) {
            if (void* symbol = ::dlsym(handle, name)) return symbol;
        }
        cannotLoad(std::string("no function ") + name);
    };
    auto* functions = new LibavFunctions;
#define KESTREL_LIBAV_FIND(name) functions->name = reinterpret_cast<decltype(&::name)>(find(#name));
    KESTREL_LIBAV_FUNCTIONS(KESTREL_LIBAV_FIND)
#undef KESTREL_LIBAV_FIND
    return functions;
}
}  // namespace

const LibavFunctions& Libav() {
    static std::once_flag once;
    static LibavFunctions* functions = nullptr;
    std::call_once(once, [] { functions = load(); });
    return *functions;
}

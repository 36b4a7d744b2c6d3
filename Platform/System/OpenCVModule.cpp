#include "Platform/System/OpenCVModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>
#include <mutex>

#include "Platform/System/BuildPath.h"

// Where the build put the module; KESTREL_OPENCV_MODULE in the environment names another.
#ifndef KESTREL_OPENCV_MODULE
#define KESTREL_OPENCV_MODULE ""
#endif

namespace {
constexpr const char* kModuleName = "libkestrel_opencv.so";

struct Loaded {
    const OpenCVModuleFunctions* functions = nullptr;
    std::string reason;
};

// The folder of the running program, with its final slash; empty when it cannot be read.
std::string programFolder() {
    char path[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    std::string program(path, size_t(length));
    size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

Loaded load() {
    Loaded loaded;
    std::vector<std::string> candidates;
    if (std::string built = KESTREL_BUILD_PATH(KESTREL_OPENCV_MODULE); !built.empty()) {
        candidates.push_back(built);
    }
    candidates.push_back(programFolder() + kModuleName);
    for (const std::string& path : candidates) {
        // Kept for the life of the process: the pictures and cascades it makes may live as long.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            loaded.reason += (loaded.reason.empty() ? "" : "; ") + std::string(error ? error : path);
            continue;
        }
        auto* table = static_cast<const OpenCVModuleFunctions*>(::dlsym(handle, KESTREL_OPENCV_MODULE_TABLE));
        if (table) {
            loaded.functions = table;
            loaded.reason.clear();
            return loaded;
        }
        loaded.reason += (loaded.reason.empty() ? "" : "; ") + path + " has no " KESTREL_OPENCV_MODULE_TABLE;
        ::dlclose(handle);
    }
    return loaded;
}
}  // namespace

const OpenCVModuleFunctions* OpenCVModule(std::string* reason) {
    static std::once_flag once;
    static Loaded* loaded = nullptr;
    std::call_once(once, [] { loaded = new Loaded(load()); });
    if (!loaded->functions && reason) *reason = loaded->reason;
    return loaded->functions;
}

#include "Platform/System/ApplicationHome.h"

#include <errno.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

struct State {
    std::mutex mutex;
    std::string path;
};

State& state() {
    static State* instance = new State;  // read by objects that may outlive static destruction
    return *instance;
}

bool makeFolders(const std::string& home) {
    std::error_code error;
    for (const char* folder : {"", "/Documents", "/Documents/Inbox", "/Library", "/Library/Caches", "/tmp"}) {
        std::filesystem::create_directories(home + folder, error);
        if (error || !std::filesystem::is_directory(home + folder)) return false;
    }
    return true;
}

}  // namespace

std::string ApplicationHome::defaultPath(std::string_view name) {
    std::string safeName(name);
    if (safeName.empty() || safeName == "." || safeName == ".." || safeName.find('/') != std::string::npos) {
        safeName = "application";
    }
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        base = "/tmp";
    }
    return base + "/kestrel/" + safeName;
}

std::string ApplicationHome::path() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.path.empty()) {
        std::string home = defaultPath(program_invocation_short_name);
        makeFolders(home);
        s.path = home;
    }
    return s.path;
}

bool ApplicationHome::makeFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error;
}

bool ApplicationHome::setPath(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return false;
    std::string home = absolute.lexically_normal().string();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    if (!makeFolders(home)) return false;
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.path = home;
    return true;
}

std::string ApplicationHome::chosenPath() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.path;
}

void ApplicationHome::restoreChosenPath(const std::string& path) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.path = path;
}

#pragma once
// A fresh application home, in a new folder under /tmp that is removed afterwards, with the standard
// user defaults forgotten so that they are read from the new home; the previous home comes back when it
// ends. Every test has one in its environment (support/TestEnvironment.h); a test makes another for a
// second installation.

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Platform/Foundation/Foundation.h"
#include "Platform/System/ApplicationHome.h"

class TemporaryFolder {
public:
    TemporaryFolder() {
        char pattern[] = "/tmp/kestrel-test-XXXXXX";
        path_ = ::mkdtemp(pattern) ? pattern : "";
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            // Folders a test made unwritable are opened again first.
            for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
                 it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
                if (it->is_directory(ignored)) {
                    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                                 std::filesystem::perm_options::add, ignored);
                }
            }
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class TemporaryHome {
public:
    TemporaryHome() : previous_(ApplicationHome::chosenPath()) {
        ApplicationHome::setPath(folder_.path() + "/home");
        NSUserDefaults::resetStandardUserDefaults();
    }
    ~TemporaryHome() {
        NSUserDefaults::resetStandardUserDefaults();
        ApplicationHome::restoreChosenPath(previous_);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    const std::string& root() const { return folder_.path(); }
    std::string home() const { return folder_.path() + "/home"; }

private:
    TemporaryFolder folder_;
    std::string previous_;
};

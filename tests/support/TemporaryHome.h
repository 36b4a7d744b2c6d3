#pragma once
// A fresh application home, in a new folder under /tmp that is removed afterwards, with the standard
// user defaults forgotten so that they are read from the new home; the previous home comes back when it
// ends. Every test has one in its environment (support/TestEnvironment.h); a test makes another for a
// second installation.

#include <string>

#include "Platform/Foundation/Foundation.h"
#include "Platform/System/ApplicationHome.h"
#include "tests/support/TemporaryFolder.h"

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

#include "Platform/UIKit/UIApplication.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

#include "Platform/Foundation/NSURL.h"

extern char** environ;

void UIApplicationDelegate::applicationWillTerminate(const Ref<UIApplication>&) {}

namespace {
Ref<UIApplication>& sharedInstance() {
    static Ref<UIApplication>* instance = new Ref<UIApplication>();
    return *instance;
}

// Opens the URL with the desktop's opener, given as an argument vector: no shell ever sees the URL.
bool openWithDesktop(const Ref<NSURL>& url) {
    std::string text = url->absoluteString()->utf8();
    char program[] = "xdg-open";
    char* argv[] = {program, text.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener without waiting for it.
    int status = 0;
    waitpid(pid, &status, WNOHANG);
    return true;
}
}  // namespace

Ref<UIApplication> UIApplication::sharedApplication() {
    Ref<UIApplication>& instance = sharedInstance();
    if (!instance) instance = make<UIApplication>();
    return instance;
}

void UIApplication::resetSharedApplication() { sharedInstance() = make<UIApplication>(); }

std::vector<Ref<UIWindow>> UIApplication::windows() const {
    std::vector<Ref<UIWindow>> alive;
    for (const auto& weak : windows_) {
        if (auto window = weak.lock()) alive.push_back(window);
    }
    return alive;
}

void UIApplication::addWindow(const Ref<UIWindow>& window) {
    std::erase_if(windows_, [](const Weak<UIWindow>& w) { return w.expired(); });
    windows_.push_back(window);
}

void UIApplication::removeWindow(const UIWindow* window) {
    std::erase_if(windows_, [&](const Weak<UIWindow>& w) {
        auto locked = w.lock();
        return !locked || locked.get() == window;
    });
}

bool UIApplication::openURL(const Ref<NSURL>& url) {
    if (!url) return false;
    if (openURLHook_) return openURLHook_(url);
    return openWithDesktop(url);
}

bool UIApplication::canOpenURL(const Ref<NSURL>& url) const { return url && url->scheme(); }

void UIApplication::exitProcess(int status) {
    if (exitHook_) {
        exitHook_(status);
        return;
    }
    std::exit(status);
}

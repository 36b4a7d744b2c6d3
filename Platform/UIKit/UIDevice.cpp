#include "Platform/UIKit/UIDevice.h"

#include <mutex>

namespace {
struct Current {
    std::mutex mutex;
    Ref<UIDevice> device;
};
Current& current() {
    static Current* instance = new Current;
    return *instance;
}
}  // namespace

Ref<UIDevice> UIDevice::currentDevice() {
    Current& c = current();
    std::lock_guard lock(c.mutex);
    if (!c.device) c.device = make<UIDevice>();
    return c.device;
}

void UIDevice::resetCurrentDevice() {
    Current& c = current();
    std::lock_guard lock(c.mutex);
    c.device = make<UIDevice>();
}

void UIDevice::setUserInterfaceIdiom(UIUserInterfaceIdiom idiom) {
    idiom_ = idiom;
    model_ = ns(idiom == UIUserInterfaceIdiomPad ? "iPad" : "iPhone");
}

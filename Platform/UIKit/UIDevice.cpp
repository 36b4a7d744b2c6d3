#include "Platform/UIKit/UIDevice.h"

#include <mutex>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/System/ApplicationHome.h"

K_DEFINE_CLASS(UIDevice)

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
    setHasProximitySensor(idiom != UIUserInterfaceIdiomPad);
}

void UIDevice::setHasProximitySensor(bool hasSensor) {
    proximitySensor_ = hasSensor;
    if (!hasSensor) proximityMonitoringEnabled_ = false;
}

Ref<NSUUID> UIDevice::identifierForVendor() {
    // One thread at a time, so that two first requests do not make two identifiers.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    auto path = ns(ApplicationHome::libraryPath() + "/identifierForVendor");
    auto data = NSData::dataWithContentsOfFile(path);
    auto text = data ? NSString::stringWithData(data, NSUTF8StringEncoding) : nullptr;
    if (auto identifier = text ? NSUUID::UUIDWithUUIDString(text) : nullptr) return identifier;
    Ref<NSUUID> identifier = NSUUID::UUID();
    if (!identifier->UUIDString()->dataUsingEncoding(NSUTF8StringEncoding)->writeToFile(path, true)) {
        NSLog("UIDevice: cannot keep the identifier for vendor in %@", path);
    }
    return identifier;
}

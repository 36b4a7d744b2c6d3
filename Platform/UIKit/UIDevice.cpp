#include "Platform/UIKit/UIDevice.h"

#include <mutex>

#include "Platform/Foundation/KeptFile.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/UIKit/UIKitClasses.h"

K_DEFINE_CLASS(UIDevice)

namespace {
// A UUID's text is 36 bytes; a file far longer holds no identifier.
constexpr size_t kIdentifierForVendorFileLimit = 1024;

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

// The identifier for vendor, kept for the device's life.
constexpr ApplicationHome::KeptPlace kIdentifierForVendorFile("Library/identifierForVendor");

Ref<NSUUID> UIDevice::identifierForVendor() {
    // One thread at a time, so that two first requests do not make two identifiers.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    return KeptFile(kIdentifierForVendorFile.path(), kIdentifierForVendorFileLimit,
                    "The identifier for vendor")
        .identifier();
}

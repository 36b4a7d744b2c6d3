#include "Platform/AdSupport/ASIdentifierManager.h"

#include <mutex>

#include "Platform/AdSupport/AdSupportPlaces.h"
#include "Platform/Foundation/KeptFile.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/System/ApplicationHome.h"

K_DEFINE_CLASS(ASIdentifierManager)

namespace {
// A UUID's text is 36 bytes; a file far longer holds no identifier.
constexpr size_t kAdvertisingIdentifierFileLimit = 1024;
}  // namespace

// The folder of the advertising networks' own files: the advertising identifier.
constexpr ApplicationHome::KeptPlace kAdNetworksFolder("Library/AdNetworks");

Ref<ASIdentifierManager> ASIdentifierManager::sharedManager() {
    static const Ref<ASIdentifierManager> manager = make<ASIdentifierManager>();
    return manager;
}

Ref<NSUUID> ASIdentifierManager::advertisingIdentifier() const {
    // One thread at a time, so that two first requests do not make two identifiers. Read each time: the
    // home (and so the kept identifier) is the one in use at the moment.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    return KeptFile(kAdNetworksFolder.path() + "/AdvertisingIdentifier",
                    kAdvertisingIdentifierFileLimit, "The advertising identifier")
        .identifier();
}

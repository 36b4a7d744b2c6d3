#include "Platform/AdSupport/ASIdentifierManager.h"

#include "Platform/Foundation/NSUUID.h"

K_DEFINE_CLASS(ASIdentifierManager)

Ref<ASIdentifierManager> ASIdentifierManager::sharedManager() {
    static const Ref<ASIdentifierManager> manager = [] {
        auto made = make<ASIdentifierManager>();
        made->advertisingIdentifier_ = NSUUID::UUID();
        return made;
    }();
    return manager;
}

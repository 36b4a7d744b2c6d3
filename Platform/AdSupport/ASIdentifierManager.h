#pragma once
// The advertising-identifier service: one identifier for the device, a random UUID made on first
// request and kept in the application's Library (AdNetworks/AdvertisingIdentifier), so it lasts across
// launches. The advertising networks' clients send the same identifier.

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"

class ASIdentifierManager : public NSObject {
    K_CLASS(ASIdentifierManager, NSObject)

    static Ref<ASIdentifierManager> sharedManager();
    // The kept identifier; a missing or damaged file gives way to a new one, kept from then on (a file
    // that is not an identifier's is set aside: KeptFile.h).
    Ref<NSUUID> advertisingIdentifier() const;

protected:
    ASIdentifierManager() = default;
};

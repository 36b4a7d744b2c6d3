#pragma once
// The advertising-identifier service: one identifier for the process, made on first request (the
// platform may reset it at any time, so nothing keeps it longer).

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSObject.h"

class ASIdentifierManager : public NSObject {
    K_CLASS(ASIdentifierManager, NSObject)

    static Ref<ASIdentifierManager> sharedManager();
    const Ref<NSUUID>& advertisingIdentifier() const { return advertisingIdentifier_; }

protected:
    ASIdentifierManager() = default;

private:
    Ref<NSUUID> advertisingIdentifier_;
};

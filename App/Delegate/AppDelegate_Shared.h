#pragma once
// The application's delegates add nothing to the framework's: the phone and the tablet have one each,
// both sharing AppDelegate_Shared. The main interface file of each idiom names its class.

#include "Kestrel/AppFramework/KAFApplicationDelegate.h"

class AppDelegate_Shared : public KAFApplicationDelegate {
    K_CLASS(AppDelegate_Shared, KAFApplicationDelegate)

protected:
    AppDelegate_Shared() = default;
};

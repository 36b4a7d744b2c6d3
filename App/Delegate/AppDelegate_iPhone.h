/*
 * The phone's delegate, which inherits everything from AppDelegate_Shared unchanged.
 */
#pragma once

#include "App/Delegate/AppDelegate_Shared.h"

class AppDelegate_iPhone : public AppDelegate_Shared {
    K_CLASS(AppDelegate_iPhone, AppDelegate_Shared)

protected:
    AppDelegate_iPhone() = default;
};

/*
 * The tablet's delegate, which inherits everything from AppDelegate_Shared unchanged.
 */
#pragma once

#include "App/Delegate/AppDelegate_Shared.h"

class AppDelegate_iPad : public AppDelegate_Shared {
    K_CLASS(AppDelegate_iPad, AppDelegate_Shared)

protected:
    AppDelegate_iPad() = default;
};

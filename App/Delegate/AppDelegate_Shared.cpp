/*
 * Defines the class of AppDelegate_Shared, the delegate both idioms share.
 */
#include "App/Delegate/AppDelegate_Shared.h"

#include "Platform/Foundation/NSObject.h"

K_DEFINE_CLASS(AppDelegate_Shared)

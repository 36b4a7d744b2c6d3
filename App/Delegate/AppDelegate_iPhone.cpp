/*
 * Defines the class of the phone delegate declared in its header.
 */
#include "App/Delegate/AppDelegate_iPhone.h"

#include "Platform/Foundation/NSObject.h"

K_DEFINE_CLASS(AppDelegate_iPhone)

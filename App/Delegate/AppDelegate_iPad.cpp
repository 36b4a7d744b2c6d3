/*
 * Defines the class of the tablet delegate declared in its header.
 */
#include "App/Delegate/AppDelegate_iPad.h"

#include "Platform/Foundation/NSObject.h"

K_DEFINE_CLASS(AppDelegate_iPad)

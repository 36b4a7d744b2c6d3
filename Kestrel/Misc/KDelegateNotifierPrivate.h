#pragma once
// What the delegate notifier's source files share: the class and the name of a call's notification.

#include "Kestrel/Misc/KDelegateNotifier.h"

#define K_NAME(Protocol, call) KDelegateNotifier_##Protocol##_##call##Notification

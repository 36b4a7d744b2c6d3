/*
 * Makes the owned centre on the first notificationCenter call and keeps it; the destructor is
 * defined here, out of line.
 */
#include "Kestrel/Misc/KNotificationCenterOwner.h"

#include "Platform/Foundation/NSNotificationCenter.h"

KNotificationCenterOwner::~KNotificationCenterOwner() = default;

Ref<NSNotificationCenter> KNotificationCenterOwner::notificationCenter() {
    if (!notificationCenter_) notificationCenter_ = NSNotificationCenter::center();
    return notificationCenter_;
}

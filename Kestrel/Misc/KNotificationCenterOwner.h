#pragma once
// Objects that own a private notification centre, made on first request and kept until the object is
// destroyed, on which they post their own events with themselves as the object. Events posted before
// anybody asked for the centre reach no one: the owner posts only once the centre exists.

#include "Platform/Foundation/FoundationFwd.h"

class KNotificationCenterOwner {
public:
    virtual ~KNotificationCenterOwner();

    // The private centre, made by the first call.
    virtual Ref<NSNotificationCenter> notificationCenter();

protected:
    // The centre once somebody has asked for it; nil before.
    const Ref<NSNotificationCenter>& existingNotificationCenter() const { return notificationCenter_; }

private:
    Ref<NSNotificationCenter> notificationCenter_;
};

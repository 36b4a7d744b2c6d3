#pragma once
// Local notifications: a notification itself; a dictionary of "fireDate" (now when absent),
// "timeZone", "repeatInterval", "regionTriggersOnce", "alertBody", "alertAction", "alertLaunchImage",
// "soundName", "hasAction", "applicationIconBadgeNumber", "userInfo" and "category", each set only
// when present.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryUILocalNotificationValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryUILocalNotificationValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryUILocalNotificationValueConverter() = default;
    void convertValue() override;
};

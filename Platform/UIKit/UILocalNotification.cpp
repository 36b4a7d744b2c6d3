#include "Platform/UIKit/UILocalNotification.h"

K_DEFINE_CLASS(UILocalNotification)

Ref<UILocalNotification> UILocalNotification::notification() { return make<UILocalNotification>(); }

#pragma once
// A notification the application schedules for itself: when it fires (date, time zone, repeat), what it
// shows (alert body and action, launch image, sound, badge) and the application's own data.

#include "Platform/Foundation/NSObject.h"

// The calendar unit of a repeat interval (0: no repeat), as Foundation numbers them.
using NSCalendarUnit = NSUInteger;

class UILocalNotification : public NSObject {
    K_CLASS(UILocalNotification, NSObject)
    static Ref<UILocalNotification> notification();

    const Ref<NSDate>& fireDate() const { return fireDate_; }
    void setFireDate(const Ref<NSDate>& date) { fireDate_ = date; }
    // nil: the fire date is an absolute time.
    const Ref<NSTimeZone>& timeZone() const { return timeZone_; }
    void setTimeZone(const Ref<NSTimeZone>& zone) { timeZone_ = zone; }
    NSCalendarUnit repeatInterval() const { return repeatInterval_; }
    void setRepeatInterval(NSCalendarUnit interval) { repeatInterval_ = interval; }
    bool regionTriggersOnce() const { return regionTriggersOnce_; }
    void setRegionTriggersOnce(bool once) { regionTriggersOnce_ = once; }

    const Ref<NSString>& alertBody() const { return alertBody_; }
    void setAlertBody(const Ref<NSString>& text) { alertBody_ = text; }
    const Ref<NSString>& alertAction() const { return alertAction_; }
    void setAlertAction(const Ref<NSString>& text) { alertAction_ = text; }
    bool hasAction() const { return hasAction_; }
    void setHasAction(bool hasAction) { hasAction_ = hasAction; }
    const Ref<NSString>& alertLaunchImage() const { return alertLaunchImage_; }
    void setAlertLaunchImage(const Ref<NSString>& name) { alertLaunchImage_ = name; }
    const Ref<NSString>& soundName() const { return soundName_; }
    void setSoundName(const Ref<NSString>& name) { soundName_ = name; }
    NSInteger applicationIconBadgeNumber() const { return badgeNumber_; }
    void setApplicationIconBadgeNumber(NSInteger number) { badgeNumber_ = number; }
    const Ref<NSDictionary>& userInfo() const { return userInfo_; }
    void setUserInfo(const Ref<NSDictionary>& userInfo) { userInfo_ = userInfo; }
    const Ref<NSString>& category() const { return category_; }
    void setCategory(const Ref<NSString>& category) { category_ = category; }

protected:
    UILocalNotification() = default;

private:
    Ref<NSDate> fireDate_;
    Ref<NSTimeZone> timeZone_;
    NSCalendarUnit repeatInterval_ = 0;
    bool regionTriggersOnce_ = true;
    Ref<NSString> alertBody_;
    Ref<NSString> alertAction_;
    bool hasAction_ = true;
    Ref<NSString> alertLaunchImage_;
    Ref<NSString> soundName_;
    NSInteger badgeNumber_ = 0;
    Ref<NSDictionary> userInfo_;
    Ref<NSString> category_;
};

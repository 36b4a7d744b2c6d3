#pragma once
// A notification the application schedules for itself: when it fires (date, time zone, repeat), what it
// shows (alert body and action, launch image, sound, badge) and the application's own data.

#include "Platform/Foundation/NSObject.h"

// The calendar unit of a repeat interval (0: no repeat), as Foundation numbers them.
using NSCalendarUnit = NSUInteger;
enum : NSCalendarUnit {
    NSCalendarUnitYear = 4,
    NSCalendarUnitMonth = 8,
    NSCalendarUnitDay = 16,
    NSCalendarUnitHour = 32,
    NSCalendarUnitMinute = 64,
    NSCalendarUnitSecond = 128,
    NSCalendarUnitWeekOfYear = 8192,
};

class UILocalNotification : public NSObject {
    K_CLASS(UILocalNotification, NSObject)
    static Ref<UILocalNotification> notification();
    // The notification that dictionaryRepresentation wrote; nil for anything else.
    static Ref<UILocalNotification> notificationWithDictionary(const Ref<NSDictionary>& dictionary);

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

    // When the notification fires: the fire date as an absolute time without a time zone; with one, the
    // fire date's wall-clock time in that zone, read in the device's present time zone. Nil without a
    // fire date (it fires at once).
    Ref<NSDate> effectiveFireDate() const;
    // The first date of the repeat from start that is later than date, found in one step however many
    // repeats lie between (start itself when it is later); missed, when given, gets the last date of the
    // repeat not later than date (nil when start is later). Nil when the notification does not repeat or
    // the calendar cannot follow the repeat that far (more steps than an int counts): it then stops.
    Ref<NSDate> firstFireDateAfterDate(const Ref<NSDate>& start, const Ref<NSDate>& date,
                                       Ref<NSDate>* missed = nullptr) const;

    // A property list of the notification, for keeping it in the application's Library. A userInfo that
    // is not a property list is left out.
    Ref<NSDictionary> dictionaryRepresentation() const;
    Id copy() const override;
    Ref<NSString> description() const override;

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

#pragma once
// The settings of an advert: the "advert" dictionary of its description, read into typed properties.
// Every property is nil while its key is missing or its value is not of the property's kind (outside
// input: a value that does not fit gives nil); no key has a default. Subclasses add the keys of their
// family, and each kind reads its own further keys itself.

#include "Platform/CoreLocation/CoreLocationFwd.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAdvertSettings : public NSObject {
    K_CLASS(KAdvertSettings, NSObject)

    static Ref<KAdvertSettings> settingsWithDictionary(const Ref<NSDictionary>& dictionary);
    // Reads the properties from the "advert" dictionary; nil reads none (empty settings).
    virtual void initWithDictionary(const Ref<NSDictionary>& dictionary);
    void init() { initWithDictionary(nullptr); }

    const Ref<NSString>& advertPublisherID() const { return advertPublisherID_; }
    void setAdvertPublisherID(const Ref<NSString>& value) { advertPublisherID_ = value; }
    const Ref<NSString>& advertAppID() const { return advertAppID_; }
    void setAdvertAppID(const Ref<NSString>& value) { advertAppID_ = value; }
    const Ref<NSString>& advertUnitID() const { return advertUnitID_; }
    void setAdvertUnitID(const Ref<NSString>& value) { advertUnitID_ = value; }
    const Ref<NSNumber>& userGender() const { return userGender_; }
    void setUserGender(const Ref<NSNumber>& value) { userGender_ = value; }
    const Ref<NSDate>& userDateOfBirth() const { return userDateOfBirth_; }
    void setUserDateOfBirth(const Ref<NSDate>& value) { userDateOfBirth_ = value; }
    const Ref<NSArray>& userInterests() const { return userInterests_; }
    void setUserInterests(const Ref<NSArray>& value) { userInterests_ = value; }
    const Ref<NSArray>& keywords() const { return keywords_; }
    void setKeywords(const Ref<NSArray>& value) { keywords_ = value; }
    const Ref<CLLocation>& deviceLocation() const { return deviceLocation_; }
    void setDeviceLocation(const Ref<CLLocation>& value) { deviceLocation_ = value; }
    const Ref<NSNumber>& testMode() const { return testMode_; }
    void setTestMode(const Ref<NSNumber>& value) { testMode_ = value; }
    const Ref<NSNumber>& logLevel() const { return logLevel_; }
    void setLogLevel(const Ref<NSNumber>& value) { logLevel_ = value; }
    const Ref<UIColor>& advertBackgroundColor() const { return advertBackgroundColor_; }
    void setAdvertBackgroundColor(const Ref<UIColor>& value) { advertBackgroundColor_ = value; }
    const Ref<NSNumber>& advertRefreshInterval() const { return advertRefreshInterval_; }
    void setAdvertRefreshInterval(const Ref<NSNumber>& value) { advertRefreshInterval_ = value; }
    // "storeProduct", then its "parameters".
    const Ref<NSDictionary>& storeProductParameters() const { return storeProductParameters_; }
    void setStoreProductParameters(const Ref<NSDictionary>& value) { storeProductParameters_ = value; }
    const Ref<NSDictionary>& userInfo() const { return userInfo_; }
    void setUserInfo(const Ref<NSDictionary>& value) { userInfo_ = value; }

  protected:
    KAdvertSettings() = default;

  private:
    Ref<NSString> advertPublisherID_;
    Ref<NSString> advertAppID_;
    Ref<NSString> advertUnitID_;
    Ref<NSNumber> userGender_;
    Ref<NSDate> userDateOfBirth_;
    Ref<NSArray> userInterests_;
    Ref<NSArray> keywords_;
    Ref<CLLocation> deviceLocation_;
    Ref<NSNumber> testMode_;
    Ref<NSNumber> logLevel_;
    Ref<UIColor> advertBackgroundColor_;
    Ref<NSNumber> advertRefreshInterval_;
    Ref<NSDictionary> storeProductParameters_;
    Ref<NSDictionary> userInfo_;
};

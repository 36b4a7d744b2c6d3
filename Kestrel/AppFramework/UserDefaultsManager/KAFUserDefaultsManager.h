#pragma once
// The user-defaults manager component ("userDefaultsManager"): the standard user defaults with a default
// value on reading. A value written while the application is in the background is written to disk at
// once; otherwise the defaults are written when the application enters the background or terminates.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"

class KAFUserDefaultsManager : public KAFContextComponent {
    K_CLASS(KAFUserDefaultsManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("userDefaultsManager"); }
    // Takes the standard user defaults and observes the lifecycle's did-enter-background and
    // will-terminate notifications.
    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFUserDefaultsManager() override;

    Id objectForKey(const Ref<NSString>& key);
    // The stored object (an empty string and 0 included), else the default.
    Id objectForKeyDefaultObject(const Ref<NSString>& key, const Id& defaultObject);
    void setObjectForKey(const Id& object, const Ref<NSString>& key);
    void synchronizeUserDefaults();
    void appLifecycleApplicationDidEnterBackground(const Ref<NSNotification>& notification);
    void appLifecycleApplicationWillTerminate(const Ref<NSNotification>& notification);

    const Ref<NSUserDefaults>& userDefaults() const { return userDefaults_; }

protected:
    KAFUserDefaultsManager() = default;

private:
    Ref<NSUserDefaults> userDefaults_;
};

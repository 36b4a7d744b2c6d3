/*
 * Wraps the standard user defaults, logs each call, and decides when the defaults are written to
 * disk. setObjectForKey writes at once if the application is already in the background. Otherwise
 * the lifecycle notifications observed in initWithContext trigger the write on entering the
 * background and before termination. A failed write is logged together with the defaults' file
 * path.
 */
#include "Kestrel/AppFramework/UserDefaultsManager/KAFUserDefaultsManager.h"

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Categories/NSUserDefaults+KNSUserDefaultsEnhancements.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/UIKit/UIApplication.h"

K_DEFINE_CLASS(KAFUserDefaultsManager)

void KAFUserDefaultsManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    KAFLogMethodCall(this, "initWithContext:");
    // userDefaults_ is set only here, so every accessor depends on initWithContext having run
    // first.
    userDefaults_ = NSUserDefaults::standardUserDefaults();
    // With the lifecycle component switched off the sender is nil, which hears every sender.
    Id lifecycle = context->appLifecycle();
    Ref<NSNotificationCenter> center = context->notificationCenter();
    auto me = self<KAFUserDefaultsManager>();
    // Each handler is bound to the lifecycle component as sender. With a lifecycle component
    // present, the same notification names from other senders are ignored.
    center->addObserver(me, &KAFUserDefaultsManager::appLifecycleApplicationDidEnterBackground,
                        KAFAppLifecycleApplicationDidEnterBackgroundNotification, lifecycle);
    center->addObserver(me, &KAFUserDefaultsManager::appLifecycleApplicationWillTerminate,
                        KAFAppLifecycleApplicationWillTerminateNotification, lifecycle);
}

KAFUserDefaultsManager::~KAFUserDefaultsManager() {
    // Runs only while the context still exists; it removes the registrations made in
    // initWithContext from the context's center.
    if (auto ctx = context()) ctx->notificationCenter()->removeObserver(this);
}

Id KAFUserDefaultsManager::objectForKey(const Ref<NSString>& key) {
    KAFLogMethodCall(this, "objectForKey:");
    return userDefaults_->objectForKey(key);
}

Id KAFUserDefaultsManager::objectForKeyDefaultObject(const Ref<NSString>& key, const Id& defaultObject) {
    KAFLogMethodCall(this, "objectForKey:defaultObject:");
    Id object = userDefaults_->objectForKey(key);
    return object ? object : defaultObject;
}

void KAFUserDefaultsManager::setObjectForKey(const Id& object, const Ref<NSString>& key) {
    KAFLogMethodCall(this, "setObject:forKey:");
    userDefaults_->setObjectForKey(object, key);
    Ref<KAFContext> ctx = context();
    // While the application is active, the write waits for the did-enter-background notification.
    // Once in the background, that notification will not come again, so the write has to happen
    // now.
    if (ctx && ctx->sharedApplication()->applicationState() == UIApplicationStateBackground) {
        synchronizeUserDefaults();
    }
}

void KAFUserDefaultsManager::synchronizeUserDefaults() {
    KAFLogMethodCall(this, "synchronizeUserDefaults");
    // A failed write is only logged and not retried; the next background entry, termination or
    // background write tries again.
    if (!userDefaults_->synchronize()) {
        KAFLogMessage(this, NSString::stringWithFormat("The user defaults could not be written to %@",
                                                       userDefaults_->filePath()),
                      NSArray::array(), ns(3));
    }
}

void KAFUserDefaultsManager::appLifecycleApplicationDidEnterBackground(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "appLifecycleApplicationDidEnterBackground:");
    // The same write as a background setObjectForKey, so a value set while active reaches disk
    // here at the latest.
    synchronizeUserDefaults();
}

void KAFUserDefaultsManager::appLifecycleApplicationWillTerminate(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "appLifecycleApplicationWillTerminate:");
    synchronizeUserDefaults();
}

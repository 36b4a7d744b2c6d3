#pragma once
// The validated dictionary of named options behind every configurable library object. An owner
// declares the names it supports, those that are required, the class of each value, the permitted
// values and the defaults; the store refuses anything outside the declaration with
// KInvalidArgumentException. The owner, as delegate, may veto or replace a change, react after it and
// add its own validation; observers follow changes on the store's own notification centre.

#include "Kestrel/Misc/KException.h"
#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"

class KOptionsStore;

extern const Ref<NSString> KOptionsStoreWillChangeOptionFromValueToValueNotification;
extern const Ref<NSString> KOptionsStoreDidChangeOptionFromValueToValueNotification;

// The store's delegate. Every method is optional: the defaults answer as a delegate that does not
// implement them (allow the change, store the value asked for, do nothing).
class KOptionsStoreDelegate {
public:
    virtual ~KOptionsStoreDelegate() = default;
    virtual bool optionsStoreShouldChangeOptionFromValueToValue(const Ref<KOptionsStore>& store,
                                                                const Ref<NSString>& option, const Id& fromValue,
                                                                const Id& toValue);
    // The value to store.
    virtual Id optionsStoreWillChangeOptionFromValueToValue(const Ref<KOptionsStore>& store, const Ref<NSString>& option,
                                                            const Id& fromValue, const Id& toValue);
    virtual void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store,
                                                             const Ref<NSString>& option, const Id& fromValue,
                                                             const Id& toValue);
    // Raises when the owner's own rules fail.
    virtual void optionsStoreValidate(const Ref<KOptionsStore>& store);
};

// Objects configured through an options store. The four methods forward to the store unchanged.
class KOptionsOwner {
public:
    virtual ~KOptionsOwner() = default;
    virtual Id valueForOption(const Ref<NSString>& option);
    virtual Ref<NSDictionary> valuesForOptions(const Ref<NSArray>& options);
    virtual void setValueForOption(const Id& value, const Ref<NSString>& option);
    virtual void setValuesForOptions(const Ref<NSDictionary>& values);

protected:
    virtual const Ref<KOptionsStore>& optionsStore() const = 0;
};

class KOptionsStore : public NSObject, public KNotificationCenterOwner {
    K_CLASS(KOptionsStore, NSObject)

    static Ref<KOptionsStore> store();
    void init();

    // "<inherited description> (<options>)"
    Ref<NSString> description() const override;

    // The value set, else the default, else nil. Raises for a name that is not supported.
    Id valueForOption(const Ref<NSString>& option);
    // The values of the names that have one.
    Ref<NSDictionary> valuesForOptions(const Ref<NSArray>& options);
    // Checks, asks the delegate, posts will-change, stores (nil removes), tells the delegate, posts
    // did-change. A refusal raises before anything changes; a veto stops silently.
    void setValueForOption(const Id& value, const Ref<NSString>& option);
    void setValuesForOptions(const Ref<NSDictionary>& values);

    // Declaration. The set... methods keep the new container unless it equals the current one; the
    // add... methods append names (duplicates kept) or merge entries (new ones win). nil raises.
    void setSupportedOptionNames(const Ref<NSArray>& names);
    void addSupportedOptionNames(const Ref<NSArray>& names);
    void setRequiredOptionNames(const Ref<NSArray>& names);
    void addRequiredOptionNames(const Ref<NSArray>& names);
    // Option name -> a class, or the name of a class.
    void setOptionClasses(const Ref<NSDictionary>& classes);
    void addOptionClasses(const Ref<NSDictionary>& classes);
    // Option name -> the array of the only values allowed.
    void setPermittedOptionValues(const Ref<NSDictionary>& values);
    void addPermittedOptionValues(const Ref<NSDictionary>& values);

    // Raises on the first failure: every set value against the declaration, every required name, then
    // the delegate's own rules.
    void validate();
    // NO when validate raises KInvalidArgumentException; other exceptions pass through.
    bool isValid();

    Ref<NSDictionary> defaultOptions() const;
    void setDefaultOptions(const Ref<NSDictionary>& defaults);
    void addDefaultOptions(const Ref<NSDictionary>& defaults);
    void setDefaultValueForOption(const Id& value, const Ref<NSString>& option);
    Id defaultValueForOption(const Ref<NSString>& option);

    void checkOptionIsSupported(const Ref<NSString>& option);
    void checkOptionHasValue(const Ref<NSString>& option);
    void checkValueHasClassForOption(const Id& value, const Ref<NSString>& option);
    void checkValueIsPermittedForOption(const Id& value, const Ref<NSString>& option);
    // nil when there is no entry or the entry names no class.
    Class classForOption(const Ref<NSString>& option) const;
    Ref<NSArray> permittedValuesForOption(const Ref<NSString>& option) const;

    // Replaces the whole options dictionary without checks, delegate calls or notifications.
    void setOptions(const Ref<NSMutableDictionary>& options);

    // A new store with copies of the options, the declaration and the defaults, and the same delegate;
    // it has no notification centre yet and the conversions flag off.
    Id copy() const override;

    Ref<NSDictionary> options() const { return options_; }
    const Ref<NSArray>& supportedOptionNames() const { return supportedOptionNames_; }
    const Ref<NSArray>& requiredOptionNames() const { return requiredOptionNames_; }
    const Ref<NSDictionary>& optionClasses() const { return optionClasses_; }
    const Ref<NSDictionary>& permittedOptionValues() const { return permittedOptionValues_; }
    Ref<KOptionsStoreDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KOptionsStoreDelegate>& delegate) { delegate_ = delegate; }
    bool KDictionaryValueConversionsEnabled() const { return conversionsEnabled_; }
    void setKDictionaryValueConversionsEnabled(bool enabled) { conversionsEnabled_ = enabled; }

protected:
    KOptionsStore() = default;

private:
    void postChange(const Ref<NSString>& name, const Ref<NSString>& option, const Id& fromValue, const Id& toValue);

    Ref<NSMutableDictionary> options_ = NSMutableDictionary::dictionary();
    Ref<NSArray> supportedOptionNames_ = NSArray::array();
    Ref<NSArray> requiredOptionNames_ = NSArray::array();
    Ref<NSDictionary> optionClasses_ = NSDictionary::dictionary();
    Ref<NSDictionary> permittedOptionValues_ = NSDictionary::dictionary();
    Ref<NSMutableDictionary> defaultOptions_ = NSMutableDictionary::dictionary();
    Weak<KOptionsStoreDelegate> delegate_;
    bool conversionsEnabled_ = false;
};

/*
 * Implements the options store and the forwarding of option owners. A write passes the support,
 * class and permitted-value checks, then the delegate's veto and replacement, the will-change
 * notification, the store or removal, the delegate's did-change call and the did-change
 * notification. Reads fall back from set values to defaults. Declaration containers are swapped
 * for new immutable ones rather than edited, and notifications go out only through a centre
 * somebody already requested.
 */
#include "Kestrel/Misc/KOptionsStore.h"

#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSString.h"

// Each notification name is the text of its own constant. The userInfo of both carries optionName,
// and also fromValue and toValue when they are not nil.
const Ref<NSString> KOptionsStoreWillChangeOptionFromValueToValueNotification = ns("KOptionsStoreWillChangeOptionFromValueToValueNotification");
const Ref<NSString> KOptionsStoreDidChangeOptionFromValueToValueNotification = ns("KOptionsStoreDidChangeOptionFromValueToValueNotification");

K_DEFINE_CLASS(KOptionsStore)

// ---------------------------------------------------------------------------------------------------
// Protocol defaults: what a delegate that does not implement the method would give.

bool KOptionsStoreDelegate::optionsStoreShouldChangeOptionFromValueToValue(const Ref<KOptionsStore>&,
                                                                           const Ref<NSString>&, const Id&, const Id&) {
    return true;
}

Id KOptionsStoreDelegate::optionsStoreWillChangeOptionFromValueToValue(const Ref<KOptionsStore>&, const Ref<NSString>&,
                                                                       const Id&, const Id& toValue) {
    return toValue;
}

void KOptionsStoreDelegate::optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>&,
                                                                        const Ref<NSString>&, const Id&, const Id&) {}

void KOptionsStoreDelegate::optionsStoreValidate(const Ref<KOptionsStore>&) {}

Id KOptionsOwner::valueForOption(const Ref<NSString>& option) { return optionsStore()->valueForOption(option); }

Ref<NSDictionary> KOptionsOwner::valuesForOptions(const Ref<NSArray>& options) {
    return optionsStore()->valuesForOptions(options);
}

void KOptionsOwner::setValueForOption(const Id& value, const Ref<NSString>& option) {
    optionsStore()->setValueForOption(value, option);
}

void KOptionsOwner::setValuesForOptions(const Ref<NSDictionary>& values) { optionsStore()->setValuesForOptions(values); }

// ---------------------------------------------------------------------------------------------------
// KOptionsStore

namespace {
// Raises KInvalidArgumentException, with no userInfo, when value is nil. The throw helper raises
// only when its last argument is false, and value != nullptr is false just for nil.
void requireArgument(const Id& value, const char* argument, const NSObject* target, const char* method) {
    KInvalidArgumentException::throwExceptionWithArgumentName(argument, value, target, method, nullptr,
                                                              value != nullptr);
}
}  // namespace

// init runs after make, so every container is made again and the delegate cleared, even though the
// field initializers already give empty ones.
Ref<KOptionsStore> KOptionsStore::store() {
    auto store = make<KOptionsStore>();
    store->init();
    return store;
}

void KOptionsStore::init() {
    options_ = NSMutableDictionary::dictionary();
    supportedOptionNames_ = NSArray::array();
    requiredOptionNames_ = NSArray::array();
    optionClasses_ = NSDictionary::dictionary();
    permittedOptionValues_ = NSDictionary::dictionary();
    defaultOptions_ = NSMutableDictionary::dictionary();
    delegate_.reset();
}

Ref<NSString> KOptionsStore::description() const {
    return NSString::stringWithFormat("%@ (%@)", NSObject::description(), options_);
}

// Support is checked first, so an unsupported name raises even when no value exists. Example: with
// defaults {level: 1} and nothing set, the result is 1. After setting 2 it is 2, and setting nil
// removes the entry so 1 returns.
Id KOptionsStore::valueForOption(const Ref<NSString>& option) {
    checkOptionIsSupported(option);
    if (Id value = options_->objectForKey(option)) return value;
    return defaultValueForOption(option);
}

// Names whose lookup gives nil are left out, and a nil array gives an empty dictionary. Any
// unsupported name raises and discards the partial result; the result is an immutable copy.
Ref<NSDictionary> KOptionsStore::valuesForOptions(const Ref<NSArray>& options) {
    auto values = NSMutableDictionary::dictionary();
    if (options) {
        for (const Id& name : *options) {
            if (Id value = valueForOption(as<NSString>(name))) values->setObjectForKey(value, name);
        }
    }
    return NSDictionary::dictionaryWithDictionary(values);
}

// All three checks run before the delegate sees anything, and a nil value passes the class and
// permitted checks, so it needs only a supported name. The before value is the effective one, so
// it can be a default that was never set.
void KOptionsStore::setValueForOption(const Id& value, const Ref<NSString>& option) {
    checkOptionIsSupported(option);
    checkValueHasClassForOption(value, option);
    checkValueIsPermittedForOption(value, option);
    Id before = valueForOption(option);

    Ref<KOptionsStore> me = self<KOptionsStore>();
    // The delegate is held weakly; once it is gone, no delegate calls are made and the value is
    // stored as given.
    Ref<KOptionsStoreDelegate> delegate = delegate_.lock();
    if (delegate && !delegate->optionsStoreShouldChangeOptionFromValueToValue(me, option, before, value)) return;
    Id stored = delegate ? delegate->optionsStoreWillChangeOptionFromValueToValue(me, option, before, value) : value;

    // The will-change notification carries the value asked for, while the delegate's did-change
    // call and the did-change notification carry the value actually stored.
    postChange(KOptionsStoreWillChangeOptionFromValueToValueNotification, option, before, value);
    // A nil stored value removes the entry, so later reads fall back to the default.
    if (stored) {
        options_->setObjectForKey(stored, option);
    } else {
        options_->removeObjectForKey(option);
    }
    if (delegate) delegate->optionsStoreDidChangeOptionFromValueToValue(me, option, before, stored);
    postChange(KOptionsStoreDidChangeOptionFromValueToValueNotification, option, before, stored);
}

// With no requested centre, no userInfo is built. fromValue and toValue are added only when not
// nil, so observers must read a missing key as nil; the notification object is the store itself.
void KOptionsStore::postChange(const Ref<NSString>& name, const Ref<NSString>& option, const Id& fromValue,
                               const Id& toValue) {
    const Ref<NSNotificationCenter>& center = existingNotificationCenter();
    if (!center) return;
    auto info = NSMutableDictionary::dictionary();
    info->setObjectForKey(option, "optionName");
    if (fromValue) info->setObjectForKey(fromValue, "fromValue");
    if (toValue) info->setObjectForKey(toValue, "toValue");
    center->postNotificationName(name, self(), info);
}

// Each entry goes through setValueForOption in the dictionary's enumeration order. A raise partway
// leaves the earlier entries stored and the rest untouched.
void KOptionsStore::setValuesForOptions(const Ref<NSDictionary>& values) {
    if (!values) return;
    for (const auto& [name, value] : *values) setValueForOption(value, as<NSString>(name));
}

// An equal array keeps the current object. Values already set under names dropped here stay in the
// options until validate reports them.
void KOptionsStore::setSupportedOptionNames(const Ref<NSArray>& names) {
    requireArgument(names, "supportedOptionNames", this, "setSupportedOptionNames:");
    if (!names->isEqual(supportedOptionNames_)) supportedOptionNames_ = names;
}

// Appending builds a new array. A name listed twice is harmless, because support is tested with
// containsObject.
void KOptionsStore::addSupportedOptionNames(const Ref<NSArray>& names) {
    requireArgument(names, "supportedOptionNames", this, "addSupportedOptionNames:");
    supportedOptionNames_ = supportedOptionNames_->arrayByAddingObjectsFromArray(names);
}

void KOptionsStore::setRequiredOptionNames(const Ref<NSArray>& names) {
    requireArgument(names, "requiredOptionNames", this, "setRequiredOptionNames:");
    if (!names->isEqual(requiredOptionNames_)) requiredOptionNames_ = names;
}

void KOptionsStore::addRequiredOptionNames(const Ref<NSArray>& names) {
    requireArgument(names, "requiredOptionNames", this, "addRequiredOptionNames:");
    requiredOptionNames_ = requiredOptionNames_->arrayByAddingObjectsFromArray(names);
}

namespace {
// Copies current, overlays added, and returns an immutable result. Example: {a: X} merged with {a:
// Y, b: Z} gives {a: Y, b: Z}.
Ref<NSDictionary> mergedEntries(const Ref<NSDictionary>& current, const Ref<NSDictionary>& added) {
    auto merged = NSMutableDictionary::dictionaryWithDictionary(current);
    merged->addEntriesFromDictionary(added);
    return NSDictionary::dictionaryWithDictionary(merged);
}
}  // namespace

void KOptionsStore::setOptionClasses(const Ref<NSDictionary>& classes) {
    requireArgument(classes, "optionClasses", this, "setOptionClasses:");
    if (!classes->isEqual(optionClasses_)) optionClasses_ = classes;
}

void KOptionsStore::addOptionClasses(const Ref<NSDictionary>& classes) {
    requireArgument(classes, "optionClasses", this, "addOptionClasses:");
    optionClasses_ = mergedEntries(optionClasses_, classes);
}

void KOptionsStore::setPermittedOptionValues(const Ref<NSDictionary>& values) {
    requireArgument(values, "permittedOptionValues", this, "setPermittedOptionValues:");
    if (!values->isEqual(permittedOptionValues_)) permittedOptionValues_ = values;
}

void KOptionsStore::addPermittedOptionValues(const Ref<NSDictionary>& values) {
    requireArgument(values, "permittedOptionValues", this, "addPermittedOptionValues:");
    permittedOptionValues_ = mergedEntries(permittedOptionValues_, values);
}

// Walks an immutable snapshot of the options, then the required names, then the delegate, raising
// at the first failure. Required names are checked against set values only, so a name that has
// just a default fails.
void KOptionsStore::validate() {
    Ref<NSDictionary> snapshot = NSDictionary::dictionaryWithDictionary(options_);
    for (const auto& [name, value] : *snapshot) {
        auto option = as<NSString>(name);
        checkOptionIsSupported(option);
        checkValueHasClassForOption(value, option);
        checkValueIsPermittedForOption(value, option);
    }
    for (const Id& name : *requiredOptionNames_) checkOptionHasValue(as<NSString>(name));
    if (auto delegate = delegate_.lock()) delegate->optionsStoreValidate(self<KOptionsStore>());
}

// Only KInvalidArgumentException becomes NO; any other exception, such as one the delegate raises,
// propagates.
bool KOptionsStore::isValid() {
    try {
        validate();
        return true;
    } catch (const KInvalidArgumentException&) {
        return false;
    }
}

Ref<NSDictionary> KOptionsStore::defaultOptions() const { return NSDictionary::dictionaryWithDictionary(defaultOptions_); }

// Old defaults are cleared before the new ones are checked, so an unsupported name partway leaves
// only the defaults added before it.
void KOptionsStore::setDefaultOptions(const Ref<NSDictionary>& defaults) {
    requireArgument(defaults, "defaultOptions", this, "setDefaultOptions:");
    defaultOptions_->removeAllObjects();
    for (const auto& [name, value] : *defaults) setDefaultValueForOption(value, as<NSString>(name));
}

void KOptionsStore::addDefaultOptions(const Ref<NSDictionary>& defaults) {
    requireArgument(defaults, "defaultOptions", this, "addDefaultOptions:");
    for (const auto& [name, value] : *defaults) setDefaultValueForOption(value, as<NSString>(name));
}

// Defaults are checked for support only, not for class or permitted values.
void KOptionsStore::setDefaultValueForOption(const Id& value, const Ref<NSString>& option) {
    checkOptionIsSupported(option);
    defaultOptions_->setObjectForKey(value, option);
}

Id KOptionsStore::defaultValueForOption(const Ref<NSString>& option) {
    checkOptionIsSupported(option);
    return defaultOptions_->objectForKey(option);
}

void KOptionsStore::checkOptionIsSupported(const Ref<NSString>& option) {
    if (!option || !supportedOptionNames_->containsObject(option)) {
        KInvalidArgumentException::exceptionWithReason(
            NSString::stringWithFormat("The option %@ is not supported", option), nullptr)
            .raise();
    }
}

void KOptionsStore::checkOptionHasValue(const Ref<NSString>& option) {
    if (!options_->objectForKey(option)) {
        KInvalidArgumentException::exceptionWithReason(NSString::stringWithFormat("The option %@ is required", option),
                                                       nullptr)
            .raise();
    }
}

// Lets nil values and options with no class entry pass. isKindOfClass also accepts instances of
// subclasses of the required class.
void KOptionsStore::checkValueHasClassForOption(const Id& value, const Ref<NSString>& option) {
    if (!value) return;
    Class required = classForOption(option);
    if (!required || value->isKindOfClass(required)) return;
    KInvalidArgumentException::exceptionWithReason(
        NSString::stringWithFormat("The option %@ must be a %@. (It is a %@)", option, required, value->getClass()),
        nullptr)
        .raise();
}

// Lets nil values pass, and options whose entry gives no array; otherwise the value must be
// contained in the permitted array.
void KOptionsStore::checkValueIsPermittedForOption(const Id& value, const Ref<NSString>& option) {
    if (!value) return;
    Ref<NSArray> permitted = permittedValuesForOption(option);
    if (!permitted || permitted->containsObject(value)) return;
    KInvalidArgumentException::exceptionWithReason(
        NSString::stringWithFormat("The option %@ must be one of %@. (It is %@)", option,
                                   permitted->componentsJoinedByString(", @"), value),
        nullptr)
        .raise();
}

// A string entry is resolved with NSClassFromString on every call. A name with no registered class
// gives nil, so that option's class goes unchecked.
Class KOptionsStore::classForOption(const Ref<NSString>& option) const {
    Id entry = optionClasses_->objectForKey(option);
    if (auto cls = as<NSClass>(entry)) return cls;
    if (auto name = as<NSString>(entry)) return NSClassFromString(name);
    return nullptr;
}

Ref<NSArray> KOptionsStore::permittedValuesForOption(const Ref<NSString>& option) const {
    return as<NSArray>(permittedOptionValues_->objectForKey(option));
}

// A nil or content-equal dictionary is ignored. Otherwise the given dictionary itself is kept, so
// later writes through the store change the caller's object too.
void KOptionsStore::setOptions(const Ref<NSMutableDictionary>& options) {
    if (options && !options->isEqual(options_)) options_ = options;
}

// Supported names are set before the defaults, because setDefaultOptions checks every name for
// support. Options go in through setOptions, which skips all checks. Options and defaults are
// mutable copies, so writes to either store never reach the other.
Id KOptionsStore::copy() const {
    auto copy = make<KOptionsStore>();
    copy->init();
    copy->setOptions(as<NSMutableDictionary>(options_->mutableCopy()));
    copy->setSupportedOptionNames(as<NSArray>(supportedOptionNames_->copy()));
    copy->setRequiredOptionNames(as<NSArray>(requiredOptionNames_->copy()));
    copy->setOptionClasses(as<NSDictionary>(optionClasses_->copy()));
    copy->setPermittedOptionValues(as<NSDictionary>(permittedOptionValues_->copy()));
    copy->setDefaultOptions(as<NSDictionary>(defaultOptions_->mutableCopy()));
    copy->setDelegate(delegate_);
    return copy;
}

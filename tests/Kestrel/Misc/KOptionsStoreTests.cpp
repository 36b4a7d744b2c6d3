/*
 * Tests KOptionsStore, which holds option values by name and checks them against declarations:
 * supported and required names, a class for each option, permitted values and defaults.
 * declaredStore builds the common declared store. refusal runs an action and returns the reason
 * text of the KInvalidArgumentException it throws. Owner is a delegate that records what it is
 * asked and can veto or replace a change. The tests cover reads that fall back to defaults,
 * refusals that leave the store unchanged, validation that looks only at set values, delegate
 * calls and will/did notifications around each change, copies, and KOptionsOwner forwarding to its
 * store.
 */
#include <gtest/gtest.h>

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSNotificationCenter.h"

namespace {

// Option names shared by every test. In declaredStore only kSpeed is required and only kMode has a
// list of permitted values.
const Ref<NSString> kSpeed = ns("KTestSpeedOption");
const Ref<NSString> kMode = ns("KTestModeOption");
const Ref<NSString> kName = ns("KTestNameOption");

Ref<KOptionsStore> declaredStore() {
    auto store = KOptionsStore::store();
    store->setSupportedOptionNames(nsarray({kSpeed, kMode, kName}));
    store->setRequiredOptionNames(nsarray({kSpeed}));
    // A class can be declared either as a class-name string or as a class object; both forms are
    // accepted here.
    store->setOptionClasses(nsdict({{kSpeed, "NSNumber"}, {kName, NSString::classObject()}}));
    store->setPermittedOptionValues(nsdict({{kMode, nsarray({"KTestModeFast", "KTestModeSlow", "KTestModeOff"})}}));
    // The defaults cover kSpeed and kMode but not kName, so kName reads nil until it is set.
    store->setDefaultOptions(nsdict({{kSpeed, 1}, {kMode, "KTestModeSlow"}}));
    return store;
}

// Returns the refusal's reason text, or "(no exception)" when the action completes. Exceptions of
// any other type propagate to the test.
std::string refusal(const std::function<void()>& action) {
    try {
        action();
    } catch (const KInvalidArgumentException& e) {
        return e.reasonText();
    }
    return "(no exception)";
}

// A delegate that records what it is told and may veto or replace.
class Owner : public NSObject, public KOptionsStoreDelegate {
    K_CLASS(Owner, NSObject)
    bool allow = true;
    Id replacement;
    std::vector<std::string> calls;
    bool optionsStoreShouldChangeOptionFromValueToValue(const Ref<KOptionsStore>&, const Ref<NSString>& option,
                                                        const Id&, const Id&) override {
        // Records every ask, so the test can count how many attempted changes reached the veto
        // point.
        calls.push_back("should " + option->utf8());
        return allow;
    }
    Id optionsStoreWillChangeOptionFromValueToValue(const Ref<KOptionsStore>&, const Ref<NSString>&, const Id&,
                                                    const Id& to) override {
        return replacement ? replacement : to;
    }
    void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>&, const Ref<NSString>&, const Id&,
                                                     const Id& to) override {
        // Records the final value, which shows whether the replacement from the will-change call
        // was the one stored.
        calls.push_back("did " + (to ? to->description()->utf8() : std::string("nil")));
    }

protected:
    Owner() = default;
};
K_DEFINE_CLASS(Owner)

}  // namespace

TEST(KOptionsStore, ValuesAndDefaults) {
    auto store = declaredStore();
    EXPECT_TRUE(store->valueForOption(kSpeed)->isEqual(ns(1)));  // the default
    store->setValueForOption(ns(5), kSpeed);
    EXPECT_TRUE(store->valueForOption(kSpeed)->isEqual(ns(5)));
    store->setValueForOption(nullptr, kSpeed);  // nil removes: the default applies again
    EXPECT_TRUE(store->valueForOption(kSpeed)->isEqual(ns(1)));
    EXPECT_EQ(store->valueForOption(kName), nullptr);
    // valuesForOptions leaves out an option that has neither a value nor a default, so kName is
    // absent from the result rather than mapped to null.
    auto values = store->valuesForOptions(nsarray({kSpeed, kName}));
    EXPECT_TRUE(values->isEqual(nsdict({{kSpeed, 1}})));
    store->setValuesForOptions(nsdict({{kName, "n"}, {kMode, "KTestModeFast"}}));
    // options() holds only values that were set explicitly. kSpeed was removed earlier, and its
    // default is not listed.
    EXPECT_TRUE(store->options()->isEqual(nsdict({{kName, "n"}, {kMode, "KTestModeFast"}})));
    // addDefaultOptions merges into the existing defaults rather than replacing them, and
    // defaultOptions() returns an immutable dictionary.
    store->addDefaultOptions(nsdict({{kName, "default name"}}));
    EXPECT_TRUE(store->defaultOptions()->isEqual(nsdict({{kSpeed, 1}, {kMode, "KTestModeSlow"}, {kName, "default name"}})));
    EXPECT_FALSE(store->defaultOptions()->isKindOf<NSMutableDictionary>());
}

TEST(KOptionsStore, RefusalsNameTheProblem) {
    auto store = declaredStore();
    EXPECT_EQ(refusal([&] { store->valueForOption(ns("KTestUnknownOption")); }),
              "The option KTestUnknownOption is not supported");
    EXPECT_EQ(refusal([&] { store->setValueForOption(ns(1), ns("KTestUnknownOption")); }),
              "The option KTestUnknownOption is not supported");
    EXPECT_EQ(refusal([&] { store->setValueForOption(ns("fast"), kSpeed); }),
              "The option KTestSpeedOption must be a NSNumber. (It is a NSString)");
    // The permitted values are joined with ", @", so every entry after the first carries an @
    // prefix in the message.
    EXPECT_EQ(refusal([&] { store->setValueForOption(ns("KTestModeWarp"), kMode); }),
              "The option KTestModeOption must be one of KTestModeFast, @KTestModeSlow, @KTestModeOff. (It is "
              "KTestModeWarp)");
    EXPECT_EQ(refusal([&] { store->setSupportedOptionNames(nullptr); }),
              "The argument supportedOptionNames, to [KOptionsStore-setSupportedOptionNames:] is invalid ((null) given)");
    // A nil dictionary is refused with the argument name and method, in the same wording as the
    // other invalid-argument refusals.
    EXPECT_EQ(refusal([&] { store->addDefaultOptions(nullptr); }),
              "The argument defaultOptions, to [KOptionsStore-addDefaultOptions:] is invalid ((null) given)");
    EXPECT_EQ(refusal([&] { store->setDefaultValueForOption(ns(1), ns("KTestUnknownOption")); }),
              "The option KTestUnknownOption is not supported");
    // Refusals leave the store as it was.
    EXPECT_EQ(store->options()->count(), 0u);

    // A class name that names no class makes no check.
    store->addOptionClasses(nsdict({{kName, "KNoSuchClass"}}));
    EXPECT_NO_THROW(store->setValueForOption(ns(12), kName));
}

TEST(KOptionsStore, ValidationNeedsSetValuesNotDefaults) {
    auto store = declaredStore();
    // validate looks only at set values, so the default for kSpeed does not satisfy the required
    // check.
    EXPECT_EQ(refusal([&] { store->validate(); }), "The option KTestSpeedOption is required");
    EXPECT_FALSE(store->isValid());
    store->setValueForOption(ns(2), kSpeed);
    EXPECT_TRUE(store->isValid());
    // A value set before the declaration shrank is caught by validation.
    store->setSupportedOptionNames(nsarray({kMode}));
    // Supported names are checked again at validation, so shrinking the list turns an already
    // stored value into a refusal.
    EXPECT_EQ(refusal([&] { store->validate(); }), "The option KTestSpeedOption is not supported");
}

TEST(KOptionsStore, DelegateValidationErrorsPassThroughIsValid) {
    struct Strict : NSObject, KOptionsStoreDelegate {
        // An exception from the delegate's validate hook reaches the caller of isValid unchanged;
        // it is not turned into false.
        void optionsStoreValidate(const Ref<KOptionsStore>&) override { throw KLogicException("KLogicException", "no"); }
    };
    auto strict = std::make_shared<Strict>();
    auto store = declaredStore();
    store->setValueForOption(ns(2), kSpeed);
    store->setDelegate(strict);
    EXPECT_THROW(store->isValid(), KLogicException);
}

TEST(KOptionsStore, DelegateVetoAndReplacementWithNotifications) {
    auto store = declaredStore();
    auto owner = make<Owner>();
    store->setDelegate(owner);
    std::vector<Ref<NSDictionary>> posted;
    auto center = store->notificationCenter();
    Id will = center->addObserverForName(KOptionsStoreWillChangeOptionFromValueToValueNotification, store,
                                         [&](const Ref<NSNotification>& n) { posted.push_back(n->userInfo()); });
    Id did = center->addObserverForName(KOptionsStoreDidChangeOptionFromValueToValueNotification, store,
                                        [&](const Ref<NSNotification>& n) { posted.push_back(n->userInfo()); });

    // A veto stops the change before either notification is posted and before any did-change call.
    owner->allow = false;
    store->setValueForOption(ns(9), kSpeed);
    EXPECT_TRUE(store->valueForOption(kSpeed)->isEqual(ns(1)));
    EXPECT_TRUE(posted.empty());

    owner->allow = true;
    owner->replacement = ns(42);
    store->setValueForOption(ns(9), kSpeed);
    EXPECT_TRUE(store->valueForOption(kSpeed)->isEqual(ns(42)));
    ASSERT_EQ(posted.size(), 2u);
    // The will notification carries the proposed value 9, and the did notification carries 42, the
    // value the delegate substituted. fromValue is the default 1 because nothing had been set.
    EXPECT_TRUE(posted[0]->isEqual(nsdict({{"optionName", kSpeed}, {"fromValue", 1}, {"toValue", 9}})));
    EXPECT_TRUE(posted[1]->isEqual(nsdict({{"optionName", kSpeed}, {"fromValue", 1}, {"toValue", 42}})));
    // There are two asks, one for each attempt, but only one did-change call, because the vetoed
    // attempt never completed.
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"should KTestSpeedOption", "should KTestSpeedOption", "did 42"}));

    // No value before and no default: no "fromValue".
    owner->replacement = nullptr;
    posted.clear();
    store->setValueForOption(ns("x"), kName);
    // fromValue is left out when the option has neither a stored value nor a default.
    EXPECT_TRUE(posted[0]->isEqual(nsdict({{"optionName", kName}, {"toValue", "x"}})));
    center->removeObserver(will);
    center->removeObserver(did);
}

TEST(KOptionsStore, NothingIsPostedBeforeTheCentreIsAskedFor) {
    auto store = declaredStore();
    store->setValueForOption(ns(3), kSpeed);  // no centre yet: nothing made, nothing posted
    int posts = 0;
    // An observer with a nil name and a nil sender sees both the will and the did post of the next
    // change, so one change gives 2.
    Id token = store->notificationCenter()->addObserverForName(nullptr, nullptr,
                                                               [&](const Ref<NSNotification>&) { ++posts; });
    store->setValueForOption(ns(4), kSpeed);
    EXPECT_EQ(posts, 2);
    store->notificationCenter()->removeObserver(token);
}

TEST(KOptionsStore, DeclarationsAddUp) {
    auto store = KOptionsStore::store();
    store->addSupportedOptionNames(nsarray({kSpeed}));
    store->addSupportedOptionNames(nsarray({kSpeed, kMode}));
    EXPECT_EQ(store->supportedOptionNames()->count(), 3u);  // duplicates are kept
    EXPECT_NO_THROW(store->valueForOption(kSpeed));
    store->addOptionClasses(nsdict({{kSpeed, "NSString"}}));
    store->addOptionClasses(nsdict({{kSpeed, "NSNumber"}, {kMode, "NSString"}}));
    // A later class declaration for the same option overrides an earlier one; an option with no
    // declared class reports nullptr.
    EXPECT_EQ(store->classForOption(kSpeed), NSNumber::classObject());
    EXPECT_EQ(store->classForOption(kName), nullptr);
    auto names = nsarray({kName});
    store->setSupportedOptionNames(names);
    EXPECT_EQ(store->supportedOptionNames(), names);  // kept, not copied
}

TEST(KOptionsStore, CopiesAreIndependent) {
    auto store = declaredStore();
    auto owner = make<Owner>();
    store->setDelegate(owner);
    store->setValueForOption(ns(7), kSpeed);
    store->notificationCenter();
    // Conversions are turned on here to show that copy() does not carry this flag over.
    store->setKDictionaryValueConversionsEnabled(true);
    auto copy = as<KOptionsStore>(store->copy());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->options()->isEqual(store->options()));
    EXPECT_TRUE(copy->permittedOptionValues()->isEqual(store->permittedOptionValues()));
    EXPECT_TRUE(copy->defaultOptions()->isEqual(store->defaultOptions()));
    // The copy shares the delegate with the original, but writes to its values and defaults stay
    // separate, as the next lines check.
    EXPECT_EQ(copy->delegate(), store->delegate());
    EXPECT_FALSE(copy->KDictionaryValueConversionsEnabled());
    copy->setValueForOption(ns(8), kSpeed);
    copy->setDefaultValueForOption(ns(0), kSpeed);
    // Writing to the copy leaves the original's value and default as they were.
    EXPECT_TRUE(store->valueForOption(kSpeed)->isEqual(ns(7)));
    EXPECT_TRUE(store->defaultValueForOption(kSpeed)->isEqual(ns(1)));
    // The description ends with the set options only: kMode's default does not appear.
    EXPECT_TRUE(store->description()->hasSuffix("({\n    KTestSpeedOption = 7;\n})"));
}

TEST(KOptionsStore, OwnersForwardToTheirStore) {
    // KOptionsOwner implements its option methods by forwarding them to whatever optionsStore()
    // returns, so a subclass supplies only the store.
    class Configurable : public NSObject, public KOptionsOwner {
    public:
        Ref<KOptionsStore> store = declaredStore();

    protected:
        const Ref<KOptionsStore>& optionsStore() const override { return store; }
    };
    auto owner = std::make_shared<Configurable>();
    owner->setValuesForOptions(nsdict({{kSpeed, 3}}));
    owner->setValueForOption(ns("KTestModeOff"), kMode);
    EXPECT_TRUE(owner->valueForOption(kSpeed)->isEqual(ns(3)));
    EXPECT_TRUE(owner->valuesForOptions(nsarray({kMode}))->isEqual(nsdict({{kMode, "KTestModeOff"}})));
}

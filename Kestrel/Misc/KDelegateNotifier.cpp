// The delegate notifier's posting: the notification names, the userInfo of a call's arguments, and the
// answer an observer leaves.
#include "Kestrel/Misc/KDelegateNotifierPrivate.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

// The userInfo key under which postWithDefault stores the default answer and later reads back
// whatever an observer left there.
const Ref<NSString> KDelegateNotifierNotificationUserInfoReturnValueKey =
    ns("KDelegateNotifierNotificationUserInfoReturnValueKey");

// Defines one name constant per row of K_DELEGATE_NOTIFIER_CALLS by joining string literals: the
// row UITextFieldDelegate, textFieldShouldClear gives
// "KDelegateNotifier_UITextFieldDelegate_textFieldShouldClearNotification".
#define K_DELEGATE_NOTIFIER_DEFINE_NAME(Protocol, call)                    \
    const Ref<NSString> KDelegateNotifier_##Protocol##_##call##Notification = \
        ns("KDelegateNotifier_" #Protocol "_" #call "Notification");
K_DELEGATE_NOTIFIER_CALLS(K_DELEGATE_NOTIFIER_DEFINE_NAME)
#undef K_DELEGATE_NOTIFIER_DEFINE_NAME

K_DEFINE_CLASS(KDelegateNotifier)

namespace {

// An answer that an observer left: numbers and texts by their boolean value; nil and anything else NO.
bool boolAnswer(const Id& answer) {
    if (auto number = as<NSNumber>(answer)) return number->boolValue();
    if (auto text = as<NSString>(answer)) return text->boolValue();
    return false;
}

}  // namespace

Ref<NSMutableDictionary> KDelegateNotifier::userInfoOfPairs(std::initializer_list<Id> objectsAndKeys) const {
    auto userInfo = NSMutableDictionary::dictionary();
    for (auto it = objectsAndKeys.begin(); it != objectsAndKeys.end(); it += 2) {
        // Walks the list two at a time as object, then key, and stops at a nil object, a nil key
        // or an odd last object with no key. So {a, k1, nil, k2, b, k3} gives only {k1: a}.
        if (!*it || it + 1 == objectsAndKeys.end() || !it[1]) break;
        userInfo->setObjectForKey(it[0], it[1]);
    }
    return userInfo;
}

Ref<NSMutableDictionary> KDelegateNotifier::userInfoOfArguments(std::initializer_list<Argument> arguments) const {
    auto userInfo = NSMutableDictionary::dictionary();
    for (const Argument& argument : arguments) {
        // A nil argument drops only its own key, and later arguments still go in. The C string key
        // becomes the dictionary key through its string_view form.
        if (argument.value) userInfo->setObjectForKey(argument.value, std::string_view(argument.key));
    }
    return userInfo;
}

void KDelegateNotifier::postNotificationNameUserInfoObjectsAndKeys(const Ref<NSString>& name,
                                                                   std::initializer_list<Id> objectsAndKeys) {
    // There is no centre until somebody has asked for one, and until then the post is skipped
    // entirely.
    if (const auto& center = existingNotificationCenter()) {
        // Observers get an immutable copy of the userInfo, because a plain event has no answer to
        // leave.
        center->postNotificationName(name, self(), NSDictionary::dictionaryWithDictionary(userInfoOfPairs(objectsAndKeys)));
    }
}

Id KDelegateNotifier::postNotificationNameDefaultReturnValueUserInfoObjectsAndKeys(
    const Ref<NSString>& name, const Id& defaultReturnValue, std::initializer_list<Id> objectsAndKeys) {
    return postWithDefault(name, defaultReturnValue, userInfoOfPairs(objectsAndKeys));
}

Id KDelegateNotifier::postWithDefault(const Ref<NSString>& name, const Id& defaultReturnValue,
                                      const Ref<NSMutableDictionary>& userInfo) {
    // The dictionary cannot hold nil, so the null object stands in for a nil default and is turned
    // back into nil at the end.
    userInfo->setObjectForKey(defaultReturnValue ? defaultReturnValue : Id(NSNull::null()),
                              KDelegateNotifierNotificationUserInfoReturnValueKey);
    if (const auto& center = existingNotificationCenter()) center->postNotificationName(name, self(), userInfo);
    // The answer is read from the very dictionary the observers received, so the last observer to
    // write under the key wins. With no centre, the default comes back unchanged.
    Id answer = userInfo->objectForKey(KDelegateNotifierNotificationUserInfoReturnValueKey);
    return as<NSNull>(answer) ? nullptr : answer;
}

void KDelegateNotifier::postCall(const Ref<NSString>& name, std::initializer_list<Argument> arguments) {
    if (const auto& center = existingNotificationCenter()) {
        center->postNotificationName(name, self(), NSDictionary::dictionaryWithDictionary(userInfoOfArguments(arguments)));
    }
}

bool KDelegateNotifier::askCall(const Ref<NSString>& name, std::initializer_list<Argument> arguments) {
    // YES is the default, so a question that nobody answers is allowed. An observer refuses by
    // storing NO, a number 0, or a string whose boolValue is NO.
    return boolAnswer(postWithDefault(name, ns(true), userInfoOfArguments(arguments)));
}

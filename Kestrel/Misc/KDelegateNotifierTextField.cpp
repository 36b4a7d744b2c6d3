// The delegate notifier's text field calls.
#include "Kestrel/Misc/KDelegateNotifierPrivate.h"

#include "Platform/Foundation/NSValue.h"

// The calls whose only argument is the text field.
#define K_TEXT_FIELD_QUESTION(call)                                                             \
    bool KDelegateNotifier::call(const Ref<UITextField>& textField) {                           \
        return askCall(K_NAME(UITextFieldDelegate, call), {{"textField", textField}});          \
    }
// The questions above answer through askCall, which gives YES unless an observer stores a NO. The
// events defined here only post and answer nothing.
#define K_TEXT_FIELD_EVENT(call)                                                                \
    void KDelegateNotifier::call(const Ref<UITextField>& textField) {                           \
        postCall(K_NAME(UITextFieldDelegate, call), {{"textField", textField}});                \
    }
// Each line defines one override, and its notification name comes from the table row of the same
// name.
K_TEXT_FIELD_QUESTION(textFieldShouldBeginEditing)
K_TEXT_FIELD_EVENT(textFieldDidBeginEditing)
K_TEXT_FIELD_QUESTION(textFieldShouldEndEditing)
K_TEXT_FIELD_EVENT(textFieldDidEndEditing)
K_TEXT_FIELD_QUESTION(textFieldShouldClear)
K_TEXT_FIELD_QUESTION(textFieldShouldReturn)
#undef K_TEXT_FIELD_QUESTION
#undef K_TEXT_FIELD_EVENT

bool KDelegateNotifier::textFieldShouldChangeCharactersInRange(const Ref<UITextField>& textField, NSRange range,
                                                               const Ref<NSString>& replacement) {
    // The method name leaves out ReplacementString, but the notification keeps the full selector
    // form. The range is boxed in an NSValue, and the replacement goes under "string", not
    // "replacement".
    return askCall(K_NAME(UITextFieldDelegate, textFieldShouldChangeCharactersInRangeReplacementString),
                   {{"textField", textField}, {"range", NSValue::valueWithRange(range)}, {"string", replacement}});
}

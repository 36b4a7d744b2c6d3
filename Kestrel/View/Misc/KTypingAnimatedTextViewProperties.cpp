/*
 * Registers the typing view's five settable properties by key on its class object, so values can
 * be set or copied onto it by name, and gives the keystroke delay range a printable form for its
 * boxed value.
 */
#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"
#include "Kestrel/View/Misc/KViewProperties.h"
#include "Platform/Foundation/NSProperty.h"

std::string NSValueType<KTypingAnimatedTextViewKeystrokeDelayRange>::describe(
    const KTypingAnimatedTextViewKeystrokeDelayRange& range) {
    // std::to_string prints six decimals, so the default range {0, 0.3} reads "{0.000000,
    // 0.300000}".
    return "{" + std::to_string(range.lowerBound) + ", " + std::to_string(range.upperBound) + "}";
}

void KTypingAnimatedTextViewDeclareProperties() {
    static const NSDeclaredProperty table[] = {
        K_PROPERTY(KTypingAnimatedTextView, "text", text, setText),
        K_PROPERTY(KTypingAnimatedTextView, "textColor", textColor, setTextColor),
        K_PROPERTY(KTypingAnimatedTextView, "font", font, setFont),
        K_PROPERTY(KTypingAnimatedTextView, "keystrokeDelayRange", keystrokeDelayRange, setKeystrokeDelayRange),
        K_PROPERTY(KTypingAnimatedTextView, "keystrokeAnimationDuration", keystrokeAnimationDuration,
                   setKeystrokeAnimationDuration),
    };
    NSClassSetDeclaredProperties(KTypingAnimatedTextView::classObject(), table);
}

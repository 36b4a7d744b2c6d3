#pragma once
// The one rule for descriptions and links that arrive from outside the application (the server's check-in
// answer and merged configuration, the advert plan, push payloads, the pages shown in web views):
//
// - A link from outside is opened only when its scheme is http, https or one of the application's own URL
//   schemes (the bundle's Info.plist "CFBundleURLTypes", each type's "CFBundleURLSchemes"); a file of the
//   device, a script or a link without a scheme never is.
// - An alert description from outside (as KDictionaryValueTypeKAlertController reads it) is used only as
//   a cleaned copy: no dictionary anywhere in it keeps a "failWithException" entry, so that no button
//   raises when it is tapped; an "openURL" button keeps its "URL" only when it is such a link (the URL
//   itself then, so that the tap opens exactly the link that was judged); the further alerts that buttons
//   show are cleaned the same way, down to a bounded depth; an alert keeps a bounded number of buttons; and
//   its title, its message and its buttons' titles are cut to a bounded length (KCappedOutsideText).
//
// Whatever the cleaning takes out is named in a log line.

#include <string_view>

#include "Platform/Foundation/FoundationFwd.h"

// How many alerts deep the buttons of a description may show further alerts: deeper ones are taken out.
inline constexpr int KOutsideAlertMaximumNesting = 8;
// How many buttons an alert from outside keeps (the first ones).
inline constexpr unsigned KOutsideAlertMaximumButtons = 32;
// How deep dictionaries and arrays may nest in a description from outside: deeper values are taken out.
inline constexpr int KOutsideDescriptionMaximumDepth = 64;
// The longest text from outside that an alert shows (a title, a message, a button's title), in bytes of
// UTF-8: longer ones are cut at the start of a character. An alert has no room for more.
inline constexpr unsigned KOutsideAlertMaximumTextLength = 4096;

// The text cut to KOutsideAlertMaximumTextLength bytes, whole characters only; the text itself when it is
// no longer, nil for nil.
Ref<NSString> KCappedOutsideText(const Ref<NSString>& text);

// The most components that a text from outside is split into (a list written "a,b,c", a colour's
// "{r, g, b, a}", a path): each costs an object, far more than its bytes of text.
inline constexpr NSUInteger KOutsideTextMaximumComponents = 1024;

// The text's components between the separators, as componentsSeparatedByString makes them, but no more
// than maximumCount: the text past them is not split (a log line says so). Empty for nil.
Ref<NSArray> KOutsideTextComponents(const Ref<NSString>& text, std::string_view separator,
                                    NSUInteger maximumCount = KOutsideTextMaximumComponents);

// Whether outside input may open the URL: its scheme is http, https or one of the bundle's own URL
// schemes (the main bundle when none is given), compared without regard to case.
bool KOutsideInputMayOpenURL(const Ref<NSURL>& url, const Ref<NSBundle>& bundle = nullptr);

// The URL of a link from outside (a URL, or text as KDictionaryValueTypeNSURL reads it) when outside input
// may open it; nil otherwise. Text that names a file of the application ("/..." or "~/...") is refused
// without being converted: converting a "~/" location would make its folder.
Ref<NSURL> KOutsideLinkURL(const Id& link, const Ref<NSBundle>& bundle = nullptr);

// The cleaned copy of an alert description from outside (see above), its dictionaries and arrays mutable;
// nil when the description is not a dictionary.
Ref<NSMutableDictionary> KCleanedOutsideAlertDescription(const Id& description,
                                                         const Ref<NSBundle>& bundle = nullptr);

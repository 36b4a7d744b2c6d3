#pragma once
// Alerts and action sheets: an alert controller itself; a dictionary with "title", "message",
// "preferredStyle" (0 action sheet, the default; 1 alert) and "buttons", an array of button
// descriptions added in order. A button has "title", "style" (0 default, 1 cancel, 2 destructive),
// "userInfo" (kept on its action), "action" and the action's "info":
//   "none"                 nothing (a cancel button when the description has no "style")
//   "openURL"              opens "URL" when the application can, then quits when "quitApplication" is
//                          true; a URL that cannot be opened raises KInvalidArgumentException for
//                          "buttonDetails.info.URL" when "failWithException" is true, else does nothing
//   "quitApplication"      quits, animated unless "animated" is present and false
//   "showAlertController"  shows the alert described by "alertController", in its own style
//   "showActionSheet"      the same with "actionSheet", always as an action sheet
//   "showAlertView"        the same with "alertView", always as an alert
// Any other action does nothing. The handlers read "info" when the button is tapped; they keep the
// button description and nothing else, so an alert holds no ownership cycle. A further alert is built at
// each tap and presented over the key window's root view controller (nothing is shown without one).
// Buttons that are not dictionaries, and "buttons" that is not an array, add nothing.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryKAlertControllerValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryKAlertControllerValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryKAlertControllerValueConverter() = default;
    void convertValue() override;

private:
    // What a button does when it is tapped, by its action, reading the button description then.
    static void performButtonAction(const Ref<NSString>& action, const Ref<NSDictionary>& button);
    // Builds the alert of the description and presents it over the key window's root view controller.
    static void presentAlertDescription(const Id& description);
};

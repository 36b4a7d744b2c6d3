#pragma once
// The mail composer, as far as the system uses it yet: whether the device can send mail. The headless
// device has no mail account unless the program or a test says so.

#include "Platform/UIKit/UINavigationController.h"

class MFMailComposeViewController : public UINavigationController {
    K_CLASS(MFMailComposeViewController, UINavigationController)
    static bool canSendMail();
    static void setCanSendMail(bool canSend);

protected:
    MFMailComposeViewController() = default;
};

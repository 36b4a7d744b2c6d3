#pragma once
// Prepares an e-mail (recipients, subject, plain or HTML body, attachments), shows the platform's mail
// composition sheet from a parent view controller, dismisses it when the user has finished, and posts
// each step on its own notification centre. The message stays, so it can be sent again. When the
// device cannot send mail, no sheet is shown: the composer finishes at once with the failed result and
// an error. A composer destroyed while its sheet is up is never called back. Main thread only.

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/MessageUI/MFMailComposeViewController.h"

extern const Ref<NSString> KMailComposerWillPresentNotification;
extern const Ref<NSString> KMailComposerDidPresentNotification;
extern const Ref<NSString> KMailComposerWillDismissNotification;
extern const Ref<NSString> KMailComposerDidDismissNotification;
extern const Ref<NSString> KMailComposerDidFinishNotification;

// The error of a composer that could not show its sheet.
extern const Ref<NSString> KMailComposerErrorDomain;
inline constexpr NSInteger KMailComposerCannotSendMailError = 1;

class KMailComposer : public NSObject, public KNotificationCenterOwner, public MFMailComposeViewControllerDelegate {
    K_CLASS(KMailComposer, NSObject)

    static Ref<KMailComposer> composer();
    static Ref<KMailComposer> composerWithParentViewController(const Ref<UIViewController>& parent);
    void init();
    void initWithParentViewController(const Ref<UIViewController>& parent);

    void setBodyIsHTML(const Ref<NSString>& body, bool isHTML);
    void addAttachmentDataMimeTypeFileName(const Ref<NSData>& data, const Ref<NSString>& mimeType,
                                           const Ref<NSString>& fileName);
    void clearAttachmentDatas();
    // Dictionaries with "data", "mimeType" and "fileName".
    const Ref<NSMutableArray>& attachmentDatas() const { return attachmentDatas_; }

    void sendMail();
    void mailComposeControllerDidFinishWithResult(const Ref<MFMailComposeViewController>& controller,
                                                  MFMailComposeResult result, const Ref<NSError>& error) override;

    const Ref<NSArray>& toRecipients() const { return toRecipients_; }
    void setToRecipients(const Ref<NSArray>& recipients) { toRecipients_ = recipients; }
    const Ref<NSArray>& ccRecipients() const { return ccRecipients_; }
    void setCcRecipients(const Ref<NSArray>& recipients) { ccRecipients_ = recipients; }
    const Ref<NSArray>& bccRecipients() const { return bccRecipients_; }
    void setBccRecipients(const Ref<NSArray>& recipients) { bccRecipients_ = recipients; }
    const Ref<NSString>& subject() const { return subject_; }
    void setSubject(const Ref<NSString>& subject) { subject_ = subject; }
    const Ref<NSString>& body() const { return body_; }
    void setBody(const Ref<NSString>& body) { body_ = body; }
    bool bodyIsHTML() const { return bodyIsHTML_; }
    void setBodyIsHTML(bool isHTML) { bodyIsHTML_ = isHTML; }
    Ref<UIViewController> parentViewController() const { return parentViewController_.lock(); }

protected:
    KMailComposer() = default;

private:
    void post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo);

    Ref<NSArray> toRecipients_;
    Ref<NSArray> ccRecipients_;
    Ref<NSArray> bccRecipients_;
    Ref<NSString> subject_;
    Ref<NSString> body_;
    bool bodyIsHTML_ = false;
    Ref<NSMutableArray> attachmentDatas_;
    Weak<UIViewController> parentViewController_;
};

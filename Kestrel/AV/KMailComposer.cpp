/*
 * Collects recipients, a subject, a body and attachments, then shows the platform's mail compose
 * sheet over a parent view controller and reports its life through notifications. sendMail builds
 * the sheet from the stored values, makes this object the sheet's delegate through a weak
 * reference, and posts will- and did-present around the presentation.
 * mailComposeControllerDidFinishWithResult dismisses the sheet, posts will- and did-dismiss, then
 * posts finish with the result and any error. A device that cannot send mail gets no sheet, only a
 * finish notification carrying a failure and an error in this class's domain. Notifications go out
 * only when a notification centre already exists.
 */
#include "Kestrel/AV/KMailComposer.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UINavigationBar.h"

const Ref<NSString> KMailComposerWillPresentNotification = ns("KMailComposerWillPresentNotification");
const Ref<NSString> KMailComposerDidPresentNotification = ns("KMailComposerDidPresentNotification");
const Ref<NSString> KMailComposerWillDismissNotification = ns("KMailComposerWillDismissNotification");
const Ref<NSString> KMailComposerDidDismissNotification = ns("KMailComposerDidDismissNotification");
const Ref<NSString> KMailComposerDidFinishNotification = ns("KMailComposerDidFinishNotification");
const Ref<NSString> KMailComposerErrorDomain = ns("KMailComposerErrorDomain");

K_DEFINE_CLASS(KMailComposer)

Ref<KMailComposer> KMailComposer::composer() {
    // init must run before use, since it makes the attachment array that the attachment methods
    // and sendMail read.
    auto composer = make<KMailComposer>();
    composer->init();
    return composer;
}

Ref<KMailComposer> KMailComposer::composerWithParentViewController(const Ref<UIViewController>& parent) {
    auto composer = make<KMailComposer>();
    composer->initWithParentViewController(parent);
    return composer;
}

void KMailComposer::init() {
    bodyIsHTML_ = false;
    attachmentDatas_ = NSMutableArray::array();
}

void KMailComposer::initWithParentViewController(const Ref<UIViewController>& parent) {
    init();
    // Without a parent, sendMail builds the sheet and posts both present notifications but shows
    // nothing.
    parentViewController_ = parent;
}

void KMailComposer::setBodyIsHTML(const Ref<NSString>& body, bool isHTML) {
    setBody(body);
    setBodyIsHTML(isHTML);
}

void KMailComposer::addAttachmentDataMimeTypeFileName(const Ref<NSData>& data, const Ref<NSString>& mimeType,
                                                      const Ref<NSString>& fileName) {
    // A missing value leaves its entry out; the sheet skips an attachment without data.
    auto attachment = NSMutableDictionary::dictionary();
    if (data) attachment->setObjectForKey(data, "data");
    if (mimeType) attachment->setObjectForKey(mimeType, "mimeType");
    if (fileName) attachment->setObjectForKey(fileName, "fileName");
    // Attachments keep the order they were added in, which is the order they reach the sheet.
    attachmentDatas_->addObject(attachment);
}

void KMailComposer::clearAttachmentDatas() { attachmentDatas_->removeAllObjects(); }

void KMailComposer::post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo) {
    // Only observers who asked for the centre can hear; it is not made for this.
    if (const auto& center = existingNotificationCenter()) center->postNotificationName(name, self(), userInfo);
}

void KMailComposer::sendMail() {
    // The failure is reported under the same result key an ordinary finish uses, with
    // MFMailComposeResultFailed.
    if (!MFMailComposeViewController::canSendMail()) {
        // There is no sheet to show: the caller hears the failure as a finish.
        auto error = NSError::errorWithDomain(KMailComposerErrorDomain, KMailComposerCannotSendMailError,
                                              NSError::userInfoWithDescription(ns("This device cannot send mail")));
        post(KMailComposerDidFinishNotification,
             nsdict({{"result", ns(static_cast<int>(MFMailComposeResultFailed))}, {"error", error}}));
        return;
    }
    Ref<MFMailComposeViewController> sheet = MFMailComposeViewController::controller();
    sheet->setMailComposeDelegate(weakSelf<KMailComposer>());
    // Empty or missing recipient lists are not passed, which leaves the sheet's fields blank.
    if (toRecipients_ && toRecipients_->count() > 0) sheet->setToRecipients(toRecipients_);
    if (ccRecipients_ && ccRecipients_->count() > 0) sheet->setCcRecipients(ccRecipients_);
    if (bccRecipients_ && bccRecipients_->count() > 0) sheet->setBccRecipients(bccRecipients_);
    sheet->setSubject(subject_);
    sheet->setMessageBodyIsHTML(body_, bodyIsHTML_);
    for (const Id& object : *attachmentDatas_) {
        auto attachment = as<NSDictionary>(object);
        sheet->addAttachmentDataMimeTypeFileName(as<NSData>(attachment->objectForKey("data")),
                                                 as<NSString>(attachment->objectForKey("mimeType")),
                                                 as<NSString>(attachment->objectForKey("fileName")));
    }
    // The same userInfo, carrying the sheet, goes with both present notifications, so observers
    // can change the sheet before it is shown.
    auto userInfo = nsdict({{"mailComposeViewController", sheet}});
    post(KMailComposerWillPresentNotification, userInfo);
    sheet->navigationBar()->setTranslucent(false);
    if (Ref<UIViewController> parent = parentViewController()) parent->presentViewController(sheet, true);
    post(KMailComposerDidPresentNotification, userInfo);
}

void KMailComposer::mailComposeControllerDidFinishWithResult(const Ref<MFMailComposeViewController>& controller,
                                                             MFMailComposeResult result, const Ref<NSError>& error) {
    auto userInfo = nsdict({{"mailComposeViewController", controller}});
    post(KMailComposerWillDismissNotification, userInfo);
    if (Ref<UIViewController> parent = parentViewController()) parent->dismissViewControllerAnimated(true);
    post(KMailComposerDidDismissNotification, userInfo);
    // A mutable copy, so the finish notification carries the sheet plus the result as a number,
    // and the error only when there is one.
    auto finish = NSMutableDictionary::dictionaryWithDictionary(userInfo);
    finish->setObjectForKey(ns(static_cast<int>(result)), "result");
    if (error) finish->setObjectForKey(error, "error");
    post(KMailComposerDidFinishNotification, finish);
}

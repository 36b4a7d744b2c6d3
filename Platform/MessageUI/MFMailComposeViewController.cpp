#include "Platform/MessageUI/MFMailComposeViewController.h"

#include <atomic>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/System/ApplicationHome.h"

const Ref<NSString> MFMailComposeErrorDomain = ns("MFMailComposeErrorDomain");

K_DEFINE_CLASS(MFMailComposeViewController)

namespace {

std::atomic<bool> mailAccount{false};

}  // namespace

Ref<MFMailComposeViewController> MFMailComposeViewController::controller() {
    auto controller = make<MFMailComposeViewController>();
    controller->init();
    return controller;
}

bool MFMailComposeViewController::canSendMail() { return mailAccount; }
void MFMailComposeViewController::setCanSendMail(bool canSend) { mailAccount = canSend; }

std::string MFMailComposeViewController::outboxPath() { return ApplicationHome::path() + "/Outbox"; }
std::string MFMailComposeViewController::draftsPath() { return ApplicationHome::path() + "/Drafts"; }

void MFMailComposeViewController::setMessageBodyIsHTML(const Ref<NSString>& body, bool isHTML) {
    body_ = body;
    isHTML_ = isHTML;
}

void MFMailComposeViewController::addAttachmentDataMimeTypeFileName(const Ref<NSData>& data,
                                                                    const Ref<NSString>& mimeType,
                                                                    const Ref<NSString>& fileName) {
    if (!data) return;
    attachments_ = attachments_->arrayByAddingObject(
        nsdict({{"data", data}, {"mimeType", mimeType ? mimeType : ns("application/octet-stream")},
                {"fileName", fileName ? fileName : ns("attachment")}}));
}

Ref<NSError> MFMailComposeViewController::writeMessageInto(const std::string& folder, MFMailComposeErrorCode code) {
    Ref<NSError> error;
    Ref<NSString> path = ns(folder + "/" + NSUUID::UUID()->UUIDString()->UTF8String() + ".eml");
    if (NSFileManager::defaultManager()->createDirectoryAtPath(ns(folder), true, &error) &&
        messageData()->writeToFile(path, true, &error)) {
        writtenPath_ = path->UTF8String();
        return nullptr;
    }
    Ref<NSString> reason = error ? error->localizedDescription() : ns("The message could not be written");
    return NSError::errorWithDomain(MFMailComposeErrorDomain, code, NSError::userInfoWithDescription(reason));
}

void MFMailComposeViewController::finish(MFMailComposeResult result, const Ref<NSError>& error) {
    finished_ = true;
    // A delegate that is gone is not called.
    if (auto delegate = mailComposeDelegate()) {
        delegate->mailComposeControllerDidFinishWithResult(self<MFMailComposeViewController>(), result, error);
    }
}

void MFMailComposeViewController::send() {
    if (finished_) return;
    Ref<NSError> error = writeMessageInto(outboxPath(), MFMailComposeErrorCodeSendFailed);
    finish(error ? MFMailComposeResultFailed : MFMailComposeResultSent, error);
}

void MFMailComposeViewController::saveDraft() {
    if (finished_) return;
    Ref<NSError> error = writeMessageInto(draftsPath(), MFMailComposeErrorCodeSaveFailed);
    finish(error ? MFMailComposeResultFailed : MFMailComposeResultSaved, error);
}

void MFMailComposeViewController::cancel() {
    if (finished_) return;
    finish(MFMailComposeResultCancelled, nullptr);
}

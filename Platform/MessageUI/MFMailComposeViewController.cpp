/*
 * A mail composer that sends by writing files: the message and its envelope go into the kept
 * Outbox folder on send, or the Drafts folder on save, and the delegate is told the result. The
 * sending account is one value for the whole process, shared by every controller behind a mutex,
 * and send fails without it. A controller finishes once: after send, saveDraft or cancel has
 * finished it, these three do nothing.
 */
#include "Platform/MessageUI/MFMailComposeViewController.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/MessageUI/MessageUIPlaces.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/System/ApplicationHome.h"

// The domain of the errors that writeMessageInto, send and saveDraft give the delegate.
const Ref<NSString> MFMailComposeErrorDomain = ns("MFMailComposeErrorDomain");

K_DEFINE_CLASS(MFMailComposeViewController)

// The messages that the person sent and the drafts they saved.
constexpr ApplicationHome::KeptPlace kOutboxFolder("Outbox");
// Both folders are ApplicationHome kept places, so outboxPath and draftsPath answer their paths in
// the home.
constexpr ApplicationHome::KeptPlace kDraftsFolder("Drafts");

namespace {

std::mutex accountMutex;
// One account for all controllers; null means mail cannot be sent.
Ref<NSString> account;  // guarded by accountMutex

// The local user's address at this host, as a Unix mailer writes it when no sender is configured.
Ref<NSString> localUserAddress() {
    // A missing password entry or user name falls back to "mobile".
    const passwd* user = getpwuid(geteuid());
    char host[256] = {};
    // At most 255 bytes are read and the last byte stays zero, so the name always ends; a failed
    // or empty name becomes "localhost", e.g. "mobile@localhost".
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::snprintf(host, sizeof host, "localhost");
    return ns(std::string(user && user->pw_name ? user->pw_name : "mobile") + "@" + host);
}

}  // namespace

Ref<MFMailComposeViewController> MFMailComposeViewController::controller() {
    auto controller = make<MFMailComposeViewController>();
    // make only allocates, so init must follow before the controller is used.
    controller->init();
    return controller;
}

// Sending is possible exactly when an account is set.
bool MFMailComposeViewController::canSendMail() { return mailAccount() != nullptr; }

void MFMailComposeViewController::setCanSendMail(bool canSend) {
    std::lock_guard lock(accountMutex);
    // Turning sending on keeps an account already set and makes the local one only when there is
    // none.
    if (!canSend) {
        account = nullptr;
    } else if (!account) {
        account = localUserAddress();
    }
}

void MFMailComposeViewController::setMailAccount(const Ref<NSString>& address) {
    std::lock_guard lock(accountMutex);
    // A null or empty address clears the account, so canSendMail then answers false.
    account = address && address->length() > 0 ? address : nullptr;
}

Ref<NSString> MFMailComposeViewController::mailAccount() {
    std::lock_guard lock(accountMutex);
    return account;
}

std::string MFMailComposeViewController::outboxPath() { return kOutboxFolder.path(); }
std::string MFMailComposeViewController::draftsPath() { return kDraftsFolder.path(); }

void MFMailComposeViewController::setMessageBodyIsHTML(const Ref<NSString>& body, bool isHTML) {
    body_ = body;
    isHTML_ = isHTML;
}

void MFMailComposeViewController::addAttachmentDataMimeTypeFileName(const Ref<NSData>& data,
                                                                    const Ref<NSString>& mimeType,
                                                                    const Ref<NSString>& fileName) {
    // Null data adds nothing.
    if (!data) return;
    // Each call builds a new array with one more entry, filling in a generic type and the name
    // "attachment" where none is given.
    attachments_ = attachments_->arrayByAddingObject(
        nsdict({{"data", data}, {"mimeType", mimeType ? mimeType : ns("application/octet-stream")},
                {"fileName", fileName ? fileName : ns("attachment")}}));
}

Ref<NSError> MFMailComposeViewController::writeMessageInto(const std::string& folder, MFMailComposeErrorCode code) {
    Ref<NSError> error;
    // A fresh UUID names each message, so every write makes new files such as Outbox/UUID.eml
    // beside Outbox/UUID.envelope.
    std::string name = folder + "/" + NSUUID::UUID()->UUIDString()->UTF8String();
    // The envelope first: a reader of the folder that finds a message finds its envelope beside it.
    Ref<NSString> envelopePath = ns(name + ".envelope");
    Ref<NSString> path = ns(name + ".eml");
    // The && chain stops at the first step that fails, leaving its error in `error` and skipping
    // the rest.
    if (NSFileManager::defaultManager()->createDirectoryAtPath(ns(folder), true, &error) &&
        envelopeData()->writeToFile(envelopePath, true, &error) && messageData()->writeToFile(path, true, &error)) {
        // The written paths are kept only when both files were written.
        writtenPath_ = path->UTF8String();
        writtenEnvelopePath_ = envelopePath->UTF8String();
        return nullptr;
    }
    // A message that failed is not left with an envelope beside it.
    NSFileManager::defaultManager()->removeItemAtPath(envelopePath, nullptr);
    // A step that failed without giving an error still gets a description.
    Ref<NSString> reason = error ? error->localizedDescription() : ns("The message could not be written");
    return NSError::errorWithDomain(MFMailComposeErrorDomain, code, NSError::userInfoWithDescription(reason));
}

void MFMailComposeViewController::finish(MFMailComposeResult result, const Ref<NSError>& error) {
    // Set before the delegate runs, so a delegate that calls send, saveDraft or cancel again
    // changes nothing.
    finished_ = true;
    // A delegate that is gone is not called.
    if (auto delegate = mailComposeDelegate()) {
        delegate->mailComposeControllerDidFinishWithResult(self<MFMailComposeViewController>(), result, error);
    }
}

void MFMailComposeViewController::send() {
    if (finished_) return;
    // A message is sent from the mail account: without one there is no sender to send it as.
    Ref<NSError> error = mailAccount() ? writeMessageInto(outboxPath(), MFMailComposeErrorCodeSendFailed)
                                       : NSError::errorWithDomain(MFMailComposeErrorDomain, MFMailComposeErrorCodeSendFailed,
                                                                  NSError::userInfoWithDescription(ns("No mail account is set up")));
    // Any error means the result is Failed; otherwise Sent.
    finish(error ? MFMailComposeResultFailed : MFMailComposeResultSent, error);
}

void MFMailComposeViewController::saveDraft() {
    if (finished_) return;
    // Drafts are written whether or not an account is set.
    Ref<NSError> error = writeMessageInto(draftsPath(), MFMailComposeErrorCodeSaveFailed);
    finish(error ? MFMailComposeResultFailed : MFMailComposeResultSaved, error);
}

void MFMailComposeViewController::cancel() {
    if (finished_) return;
    finish(MFMailComposeResultCancelled, nullptr);
}

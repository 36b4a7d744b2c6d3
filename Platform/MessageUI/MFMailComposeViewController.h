#pragma once
// The mail composition sheet: recipients, subject, a plain or HTML body and attachments, filled in by
// the program and finished by the user. Sending writes the message as a MIME file (NAME.eml) into the
// Outbox folder of the application's home, saving writes it into the Drafts folder; beside the message
// goes its envelope (NAME.envelope), the sender and every recipient as "MAIL FROM:<address>" and
// "RCPT TO:<address>" lines: the Bcc recipients are there only, never in the message, which everyone
// who gets it reads. Either reports failed, with an error, when the files cannot be written. The
// delegate, held without being owned, hears the result once. Whether the device can send mail is a
// setting: the mail account, the address messages are sent from; without one there is no sending.

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/UIKit/UINavigationController.h"

class MFMailComposeViewController;

enum MFMailComposeResult : NSInteger {
    MFMailComposeResultCancelled = 0,
    MFMailComposeResultSaved = 1,
    MFMailComposeResultSent = 2,
    MFMailComposeResultFailed = 3,
};

extern const Ref<NSString> MFMailComposeErrorDomain;
enum MFMailComposeErrorCode : NSInteger {
    MFMailComposeErrorCodeSaveFailed = 0,
    MFMailComposeErrorCodeSendFailed = 1,
};

class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResult(const Ref<MFMailComposeViewController>& controller,
                                                          MFMailComposeResult result, const Ref<NSError>& error) = 0;
};

class MFMailComposeViewController : public UINavigationController {
    K_CLASS(MFMailComposeViewController, UINavigationController)
    static Ref<MFMailComposeViewController> controller();

    // Whether a mail account is set up.
    static bool canSendMail();
    // YES sets up an account for the local user (login@host) unless one is set up already; NO removes it.
    static void setCanSendMail(bool canSend);
    // The account's address, the From: of every message and its envelope's sender; nil (or empty) removes
    // the account.
    static void setMailAccount(const Ref<NSString>& address);
    static Ref<NSString> mailAccount();
    // The folders of the application's home that sent and saved messages go to.
    static std::string outboxPath();
    static std::string draftsPath();

    Ref<MFMailComposeViewControllerDelegate> mailComposeDelegate() const { return mailComposeDelegate_.lock(); }
    void setMailComposeDelegate(const Weak<MFMailComposeViewControllerDelegate>& delegate) {
        mailComposeDelegate_ = delegate;
    }

    void setToRecipients(const Ref<NSArray>& recipients) { toRecipients_ = recipients; }
    void setCcRecipients(const Ref<NSArray>& recipients) { ccRecipients_ = recipients; }
    void setBccRecipients(const Ref<NSArray>& recipients) { bccRecipients_ = recipients; }
    void setSubject(const Ref<NSString>& subject) { subject_ = subject; }
    void setMessageBodyIsHTML(const Ref<NSString>& body, bool isHTML);
    void addAttachmentDataMimeTypeFileName(const Ref<NSData>& data, const Ref<NSString>& mimeType,
                                           const Ref<NSString>& fileName);

    // What the sheet shows.
    const Ref<NSArray>& toRecipients() const { return toRecipients_; }
    const Ref<NSArray>& ccRecipients() const { return ccRecipients_; }
    const Ref<NSArray>& bccRecipients() const { return bccRecipients_; }
    const Ref<NSString>& subject() const { return subject_; }
    const Ref<NSString>& messageBody() const { return body_; }
    bool isHTML() const { return isHTML_; }
    // Dictionaries with "data", "mimeType" and "fileName", in the order added.
    const Ref<NSArray>& attachments() const { return attachments_; }
    // The message as a MIME document: From: the mail account, To:, Cc:, the subject, the date and the
    // parts, each in a transfer encoding that keeps every line 7-bit and at most 998 characters long.
    // Addresses that hold a control character or pass 254 characters are left out, with a log line; an
    // attachment whose media type has a name of more than 127 characters goes as application/octet-stream.
    Ref<NSData> messageData() const;
    // The envelope: the account's address (empty without one), then the To, Cc and Bcc recipients.
    Ref<NSData> envelopeData() const;

    // The user's buttons. Each finishes the sheet once; later taps do nothing. Sending without a mail
    // account fails.
    void send();
    void saveDraft();
    void cancel();
    bool isFinished() const { return finished_; }
    // Where send or saveDraft wrote the message and its envelope (empty before).
    const std::string& writtenPath() const { return writtenPath_; }
    const std::string& writtenEnvelopePath() const { return writtenEnvelopePath_; }

protected:
    MFMailComposeViewController() = default;

private:
    // Writes the message into the folder; nil, or the error with the code when it cannot.
    Ref<NSError> writeMessageInto(const std::string& folder, MFMailComposeErrorCode code);
    void finish(MFMailComposeResult result, const Ref<NSError>& error);

    Weak<MFMailComposeViewControllerDelegate> mailComposeDelegate_;
    Ref<NSArray> toRecipients_ = NSArray::array();
    Ref<NSArray> ccRecipients_ = NSArray::array();
    Ref<NSArray> bccRecipients_ = NSArray::array();
    Ref<NSString> subject_;
    Ref<NSString> body_;
    bool isHTML_ = false;
    Ref<NSArray> attachments_ = NSArray::array();
    bool finished_ = false;
    std::string writtenPath_;
    std::string writtenEnvelopePath_;
};

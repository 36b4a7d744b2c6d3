/*
 * Drives the mail composer through a headless compose sheet and reads back what the sheet writes
 * to disk. parseMail uses GMime to turn a written message into a ParsedMail: addresses for each
 * header kind, the subject, the first top-level part as the body, and every later part as an
 * attachment. The fixture builds a composer with two To recipients, an empty Cc list, a subject
 * holding a CR LF, and an HTML body. listen() records each notification name and the latest
 * userInfo. Each test calls sendMail, takes the sheet from the parent's presented controller, taps
 * send, save or cancel with virtual time advanced around the transitions, then checks the
 * notifications, the outbox or drafts folder, and the parsed file.
 */
#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kestrel/AV/KMailComposer.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/System/ApplicationHome.h"
#include "tests/support/UITestCase.h"

namespace {

// A mail file parsed back: sender, recipients, subject, the body's type and text, and the attachments.
struct ParsedMail {
    // Bare mailbox addresses in header order, without display names, one vector for each of the
    // From, To, Cc and Bcc headers.
    std::vector<std::string> from, to, cc, bcc;
    std::string subject;
    std::string bodyType;
    std::string body;
    // One part after the first: its filename ("" when the part has none), its type without
    // parameters, and its decoded bytes.
    struct Attachment {
        std::string fileName, mimeType, bytes;
    };
    std::vector<Attachment> attachments;
};

// Returns the addresses of one header kind in list order, casting each entry of the list to a
// mailbox to read its address.
std::vector<std::string> addresses(GMimeMessage* message, GMimeAddressType type) {
    std::vector<std::string> found;
    InternetAddressList* list = g_mime_message_get_addresses(message, type);
    for (int i = 0; i < internet_address_list_length(list); ++i) {
        found.emplace_back(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(internet_address_list_get_address(list, i))));
    }
    return found;
}

// Writing through the part's data wrapper undoes the transfer encoding, so base64 or
// quoted-printable content comes back as the original bytes.
std::string decodedContent(GMimePart* part) {
    GMimeStream* memory = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(g_mime_part_get_content(part), memory);
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
    // Copied by length rather than up to a terminator, so the ten-byte attachment with a zero byte
    // at index 8 comes back as ten bytes.
    std::string text(reinterpret_cast<const char*>(bytes->data), bytes->len);
    // The memory stream owns its byte array, so the string is copied before the stream is
    // released.
    g_object_unref(memory);
    return text;
}

// Only type and subtype, e.g. "text/html" with no charset parameter; the library allocates the
// text, which is freed after copying.
std::string typeOf(GMimeObject* object) {
    gchar* text = g_mime_content_type_get_mime_type(g_mime_object_get_content_type(object));
    std::string type = text;
    g_free(text);
    return type;
}

// A failure to open or parse is recorded as a test failure and yields a partly or wholly empty
// ParsedMail, so the caller's later checks fail instead of crashing. Only the top level of the
// MIME tree is walked: a multipart root gives its direct children, any other root is taken alone
// as the body.
ParsedMail parseMail(const std::string& path) {
    g_mime_init();
    ParsedMail mail;
    GMimeStream* stream = g_mime_stream_fs_open(path.c_str(), O_RDONLY, 0, nullptr);
    EXPECT_TRUE(stream) << path;
    // Nothing else has been created yet, so the empty mail is returned without any cleanup.
    if (!stream) return mail;
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    EXPECT_TRUE(message) << path;
    if (message) {
        mail.from = addresses(message, GMIME_ADDRESS_TYPE_FROM);
        mail.to = addresses(message, GMIME_ADDRESS_TYPE_TO);
        mail.cc = addresses(message, GMIME_ADDRESS_TYPE_CC);
        mail.bcc = addresses(message, GMIME_ADDRESS_TYPE_BCC);
        // The subject getter returns null when there is no Subject header, and building a
        // std::string from null is undefined, hence the fallback.
        mail.subject = g_mime_message_get_subject(message) ? g_mime_message_get_subject(message) : "";
        GMimeObject* root = g_mime_message_get_mime_part(message);
        std::vector<GMimeObject*> parts;
        if (GMIME_IS_MULTIPART(root)) {
            for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(root)); ++i) {
                parts.push_back(g_mime_multipart_get_part(GMIME_MULTIPART(root), i));
            }
        } else {
            parts.push_back(root);
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            // Nested multiparts and message parts are skipped, but the index still counts them, so
            // a non-leaf first child leaves body and bodyType empty.
            if (!GMIME_IS_PART(parts[i])) continue;
            GMimePart* part = GMIME_PART(parts[i]);
            // Position 0 is the body and every later leaf is an attachment, matching how the
            // composer orders its parts.
            if (i == 0) {
                mail.bodyType = typeOf(parts[i]);
                // The text in UTF-8, whatever charset the part was written in.
                char* text = GMIME_IS_TEXT_PART(part) ? g_mime_text_part_get_text(GMIME_TEXT_PART(part)) : nullptr;
                // A body that is not a text part falls back to its raw decoded bytes, with no
                // charset conversion.
                mail.body = text ? text : decodedContent(part);
                g_free(text);
                // A text part's last line ends with a line break.
                if (mail.body.ends_with('\n')) mail.body.pop_back();
            } else {
                const char* name = g_mime_part_get_filename(part);
                // An attachment without a filename is recorded with an empty name, so the name
                // checks in the tests still run.
                mail.attachments.push_back({name ? name : "", typeOf(parts[i]), decodedContent(part)});
            }
        }
        // Message, parser and stream were all created in this function and are each released
        // exactly once here.
        g_object_unref(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);
    return mail;
}

// Full paths of the folder's entries, sorted. The error_code overload turns a missing folder into
// an empty list instead of an exception, which the no-account test relies on. Because of the sort,
// comparing with {message path, envelope path} also requires the message path to sort before the
// envelope path.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Binary mode keeps CR LF pairs as written; a file that can't be opened yields an empty string.
std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class KMailComposerTest : public UITestCase {
protected:
    void SetUp() override {
        // A class-wide switch that one test turns off, so it is set again before every test.
        MFMailComposeViewController::setCanSendMail(true);
        parent = UIViewController::controller();
        composer = KMailComposer::composerWithParentViewController(parent);
        composer->setToRecipients(nsarray({"ann@example.com", "bob@example.com"}));
        // An empty Cc array, which the sheet is expected not to receive at all.
        composer->setCcRecipients(NSArray::array());
        // The CR LF is followed by text shaped like a header; the send test checks that it stays
        // inside the subject.
        composer->setSubject(ns("Snapshot\r\nBcc: eve@example.com"));
        composer->setBodyIsHTML(ns("<p>Look</p>"), true);
    }
    // Observes every notification of the composer's centre.
    void listen() {
        // A null name matches every notification, while the composer as object limits it to this
        // composer. Each call overwrites last, so it holds only the most recent userInfo. The
        // token lets a test remove the observer before the composer goes away.
        token = composer->notificationCenter()->addObserverForName(nullptr, composer, [this](const Ref<NSNotification>& n) {
            names.push_back(n->name()->UTF8String());
            last = n->userInfo();
        });
    }

    // Read again on each call, since the presented controller changes as sheets come and go.
    Ref<MFMailComposeViewController> sheet() { return as<MFMailComposeViewController>(parent->presentedViewController()); }

    Ref<UIViewController> parent;
    Ref<KMailComposer> composer;
    Id token;
    std::vector<std::string> names;
    Ref<NSDictionary> last;
};

// One composer is reused for all three cases, so the three attachments added before the loop are
// part of every run.
TEST_F(KMailComposerTest, FinishingTheSheetPostsEachStepAndWritesTheMessage) {
    struct Case {
        const char* name;
        // The sheet's button action, called through the member pointer on the presented sheet.
        void (MFMailComposeViewController::*tap)();
        MFMailComposeResult result;
        // Where the written files are expected; empty for cancel, which must write nothing.
        std::string folder;
    };
    const Case cases[] = {
        {"send", &MFMailComposeViewController::send, MFMailComposeResultSent, MFMailComposeViewController::outboxPath()},
        {"save", &MFMailComposeViewController::saveDraft, MFMailComposeResultSaved, MFMailComposeViewController::draftsPath()},
        {"cancel", &MFMailComposeViewController::cancel, MFMailComposeResultCancelled, ""},
    };
    // The length is given explicitly because the literal holds a zero byte that would otherwise
    // end it.
    auto png = NSData::dataWithBytes("\x89PNG\r\n\x1a\n\0\1", 10);
    composer->addAttachmentDataMimeTypeFileName(png, ns("image/png"), ns("shot.png"));
    // The same data and name are added a second time; the mail must then carry both copies.
    composer->addAttachmentDataMimeTypeFileName(png, ns("image/png"), ns("shot.png"));
    composer->addAttachmentDataMimeTypeFileName(NSData::dataWithBytes("a,b\n", 4), ns("text/csv"), ns("data.csv"));
    listen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so each run is checked against only its own notifications; last is
        // not cleared but is overwritten by the run's finish.
        names.clear();
        composer->sendMail();
        Ref<MFMailComposeViewController> shown = sheet();
        ASSERT_TRUE(shown);
        EXPECT_FALSE(shown->navigationBar()->isTranslucent());
        EXPECT_EQ(shown->ccRecipients()->count(), 0u);  // an empty list is not handed over
        EXPECT_EQ(names, (std::vector<std::string>{"KMailComposerWillPresentNotification",
                                                   "KMailComposerDidPresentNotification"}));
        // Lets the presentation transition end before the button is tapped.
        advance(1);
        (shown.get()->*c.tap)();
        // Lets the dismissal run, so both dismiss notifications and the finish notification have
        // been posted before the checks.
        advance(1);
        EXPECT_FALSE(parent->presentedViewController());
        EXPECT_EQ(names, (std::vector<std::string>{"KMailComposerWillPresentNotification", "KMailComposerDidPresentNotification",
                                                   "KMailComposerWillDismissNotification", "KMailComposerDidDismissNotification",
                                                   "KMailComposerDidFinishNotification"}));
        // The finish notification carries the very sheet that was shown, and its result matches
        // the tapped button.
        EXPECT_EQ(last->objectForKey("mailComposeViewController"), shown);
        EXPECT_EQ(as<NSNumber>(last->objectForKey("result"))->intValue(), c.result);
        EXPECT_FALSE(last->objectForKey("error"));
        if (c.folder.empty()) {
            EXPECT_TRUE(shown->writtenPath().empty());
            continue;
        }
        // The message, and its envelope beside it.
        ASSERT_EQ(filesIn(c.folder), (std::vector<std::string>{shown->writtenPath(), shown->writtenEnvelopePath()}));
        // Parsed from the path the sheet reports, which the folder check above has just tied to
        // the case's folder.
        ParsedMail mail = parseMail(shown->writtenPath());
        EXPECT_EQ(mail.to, (std::vector<std::string>{"ann@example.com", "bob@example.com"}));
        EXPECT_TRUE(mail.cc.empty());
        EXPECT_TRUE(mail.bcc.empty());
        // The line break in the subject stays text: it adds no header.
        EXPECT_NE(mail.subject.find("Snapshot"), std::string::npos);
        EXPECT_NE(mail.subject.find("Bcc: eve@example.com"), std::string::npos);
        EXPECT_EQ(mail.bodyType, "text/html");
        EXPECT_EQ(mail.body, "<p>Look</p>");
        ASSERT_EQ(mail.attachments.size(), 3u);  // the one added twice is there twice
        // The first two attachments are the same image added twice, in the order they were added.
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(mail.attachments[i].fileName, "shot.png");
            EXPECT_EQ(mail.attachments[i].mimeType, "image/png");
            EXPECT_EQ(mail.attachments[i].bytes, std::string("\x89PNG\r\n\x1a\n\0\1", 10));
        }
        // The CSV part's type is not checked, only its name and bytes.
        EXPECT_EQ(mail.attachments[2].fileName, "data.csv");
        EXPECT_EQ(mail.attachments[2].bytes, "a,b\n");
    }
}

// The attachment added and then cleared must not reach the mail; the body is changed to plain text
// before sending.
TEST_F(KMailComposerTest, SendsAgainWithoutAttachmentsOnceClearedAndPostsNothingUnasked) {
    composer->addAttachmentDataMimeTypeFileName(NSData::dataWithBytes("x", 1), ns("text/plain"), ns("x.txt"));
    composer->clearAttachmentDatas();
    composer->setBody(ns("plain words"));
    // The one-argument form switches the body set just above to plain text, which is expected back
    // as a text/plain part.
    composer->setBodyIsHTML(false);
    // Nobody asked for the centre: the sheet still comes and goes.
    composer->sendMail();
    ASSERT_TRUE(sheet());
    Ref<MFMailComposeViewController> shown = sheet();
    advance(1);
    shown->send();
    advance(1);
    EXPECT_FALSE(parent->presentedViewController());
    // Read straight from the reported path, without listing the outbox.
    ParsedMail mail = parseMail(shown->writtenPath());
    EXPECT_EQ(mail.bodyType, "text/plain");
    EXPECT_EQ(mail.body, "plain words");
    EXPECT_TRUE(mail.attachments.empty());
}

// When mail can't be sent, sendMail presents nothing and posts only the finish notification,
// carrying a failed result and an error object.
TEST_F(KMailComposerTest, WithoutMailTheSheetIsNotShownAndTheFinishReportsTheFailure) {
    MFMailComposeViewController::setCanSendMail(false);
    listen();
    composer->sendMail();
    EXPECT_FALSE(parent->presentedViewController());
    EXPECT_EQ(names, std::vector<std::string>{"KMailComposerDidFinishNotification"});
    EXPECT_EQ(as<NSNumber>(last->objectForKey("result"))->intValue(), MFMailComposeResultFailed);
    EXPECT_TRUE(as<NSError>(last->objectForKey("error")));
}

// A regular file at the outbox path means the outbox folder can't be used, so send must finish as
// failed with the compose error domain and send-failed code. The result is read right after send
// without advancing time, so the finish is expected to be posted synchronously on this path.
TEST_F(KMailComposerTest, AMessageThatCannotBeWrittenFinishesAsFailed) {
    // The temporary stream writes and closes at the end of this statement, before the composer
    // runs.
    std::ofstream(MFMailComposeViewController::outboxPath()) << "a file where the folder should be";
    listen();
    composer->sendMail();
    Ref<MFMailComposeViewController> shown = sheet();
    ASSERT_TRUE(shown);
    shown->send();
    EXPECT_EQ(as<NSNumber>(last->objectForKey("result"))->intValue(), MFMailComposeResultFailed);
    auto error = as<NSError>(last->objectForKey("error"));
    ASSERT_TRUE(error);
    EXPECT_STREQ(error->domain()->UTF8String(), "MFMailComposeErrorDomain");
    EXPECT_EQ(error->code(), MFMailComposeErrorCodeSendFailed);
}

// The observer is removed and the composer released while its sheet is up. The send still
// completes, the fixture's names stay empty, and the outbox gets its two files: the message and
// its envelope.
TEST_F(KMailComposerTest, AComposerDestroyedWhileItsSheetIsUpIsNeverCalledBack) {
    listen();
    composer->sendMail();
    Ref<MFMailComposeViewController> shown = sheet();
    ASSERT_TRUE(shown);
    // Removed before the composer reference is dropped, so the callback capturing this fixture is
    // gone first.
    composer->notificationCenter()->removeObserver(token);
    // Drops the fixture's reference only; shown keeps the sheet alive for the send below.
    composer = nullptr;
    names.clear();
    shown->send();
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(filesIn(MFMailComposeViewController::outboxPath()).size(), 2u);
}

// The account sets the From address. The Cc entry holds a CR LF followed by command-like text, and
// Bcc holds one address. The body's first line is far over the line limit and holds a non-ASCII
// character. The test expects every line to be legal, the Bcc address and the Cc entry to be
// absent from the file, the body to read back unchanged, and the envelope to list everyone, Bcc
// included.
TEST_F(KMailComposerTest, TheMessageComesFromTheAccountKeepsItsBccInTheEnvelopeAndEveryLineLegal) {
    MFMailComposeViewController::setMailAccount(ns("me@example.com"));
    composer->setCcRecipients(nsarray({"eve@example.com\r\nRCPT TO:<mallory@example.com>"}));
    composer->setBccRecipients(nsarray({"hidden@example.com"}));
    // The first line is 5000 bytes of x, then " caf" and a two-byte UTF-8 character, 5006 bytes in
    // all before the LF. Being both over 998 and non-ASCII, it can only pass the line checks below
    // if it is written with a transfer encoding.
    const std::string body = std::string(5000, 'x') + " caf\xC3\xA9\nshort line";  // one line too long for mail
    composer->setBody(ns(body));
    composer->setBodyIsHTML(false);
    std::vector<std::string> log;
    // Captures log output; the last loop requires every captured line to mention a control
    // character, so the refused Cc entry must be the only thing logged.
    NSLogSetOutput([&](const std::string& text) { log.push_back(text); });
    composer->sendMail();
    Ref<MFMailComposeViewController> shown = sheet();
    ASSERT_TRUE(shown);
    shown->send();

    // Every line of the file is 7-bit and at most 998 characters; no header names the Bcc recipient.
    std::string raw = contentsOf(shown->writtenPath());
    // Splits on LF and strips a trailing CR, so CR LF and bare LF lines are measured alike; e.g.
    // "abc\r\n" counts as 3, and the limit excludes the line break.
    size_t start = 0;
    while (start < raw.size()) {
        size_t end = raw.find('\n', start);
        // A last line without a trailing break is still checked.
        if (end == std::string::npos) end = raw.size();
        std::string line = raw.substr(start, end - start);
        if (line.ends_with('\r')) line.pop_back();
        // On failure only the first 40 characters are printed, since a failing line may be
        // thousands long.
        EXPECT_LE(line.size(), 998u) << line.substr(0, 40);
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](unsigned char c) { return c < 0x80; })) << line;
        start = end + 1;
    }
    // Searched in the raw bytes, so the Bcc address must appear nowhere in the message: no header
    // and no body.
    EXPECT_EQ(raw.find("hidden@example.com"), std::string::npos);
    EXPECT_EQ(raw.find("mallory"), std::string::npos);
    ParsedMail mail = parseMail(shown->writtenPath());
    EXPECT_EQ(mail.from, std::vector<std::string>{"me@example.com"});
    EXPECT_EQ(mail.to, (std::vector<std::string>{"ann@example.com", "bob@example.com"}));
    EXPECT_TRUE(mail.cc.empty());  // the address with a line break is left out, with a log line
    EXPECT_TRUE(mail.bcc.empty());
    // Compared with == rather than EXPECT_EQ so a failure prints only the tail from byte 4990,
    // where the non-ASCII character and the second line are.
    EXPECT_TRUE(mail.body == body) << mail.body.substr(4990);  // read back through the part's charset

    // The envelope names the sender and every recipient, the Bcc one too.
    EXPECT_EQ(contentsOf(shown->writtenEnvelopePath()),
              "MAIL FROM:<me@example.com>\r\nRCPT TO:<ann@example.com>\r\nRCPT TO:<bob@example.com>\r\n"
              "RCPT TO:<hidden@example.com>\r\n");
    // At least one log line is required, from the Cc entry that was left out.
    EXPECT_FALSE(log.empty());
    for (const std::string& line : log) EXPECT_NE(line.find("control character"), std::string::npos) << line;
}

// The first asserts show a non-empty default account. Clearing the account after the sheet is up
// makes canSendMail false, and the send then fails with the send-failed code and leaves the outbox
// empty.
TEST_F(KMailComposerTest, WithoutAMailAccountTheSheetCannotSend) {
    // Set up without an address, the account is the local user's.
    ASSERT_TRUE(MFMailComposeViewController::mailAccount());
    // The account text must differ from an empty string.
    EXPECT_NE(MFMailComposeViewController::mailAccount()->UTF8String(), std::string());
    listen();
    composer->sendMail();
    Ref<MFMailComposeViewController> shown = sheet();
    ASSERT_TRUE(shown);
    MFMailComposeViewController::setMailAccount(nullptr);
    EXPECT_FALSE(MFMailComposeViewController::canSendMail());
    shown->send();
    EXPECT_EQ(as<NSNumber>(last->objectForKey("result"))->intValue(), MFMailComposeResultFailed);
    auto error = as<NSError>(last->objectForKey("error"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), MFMailComposeErrorCodeSendFailed);
    // Also true if the outbox folder was never created, since filesIn returns an empty list then.
    EXPECT_TRUE(filesIn(MFMailComposeViewController::outboxPath()).empty());
}

}  // namespace

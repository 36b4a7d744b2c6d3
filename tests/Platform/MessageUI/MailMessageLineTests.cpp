// The composed message keeps every line within the 998 characters mail allows, whatever the body, the
// subject, the addresses and the attachments hold, and reads back (with GMime) as it was composed.
#include <gmime/gmime.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Foundation.h"
#include "Platform/MessageUI/MFMailComposeViewController.h"
#include "tests/support/UITestCase.h"

namespace {

// Returns the length of the longest line, not counting its line end, so LF and CRLF lines measure
// the same: for "ab\r\ncde" the lines are "ab" (2) and "cde" (3), so it returns 3. An empty
// message returns 0.
size_t longestLine(std::string_view message) {
    size_t longest = 0;
    while (!message.empty()) {
        // When no '\n' is left, find gives npos and the min turns it into the rest of the message.
        size_t end = std::min(message.find('\n'), message.size());
        std::string_view line = message.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        longest = std::max(longest, line.size());
        // The min matters for a last line with no '\n': there end equals size, and removing end +
        // 1 characters would run past the end of the view.
        message.remove_prefix(std::min(end + 1, message.size()));
    }
    return longest;
}

// Deleter that lets unique_ptr drop GMime objects with g_object_unref, so no reference leaks when
// an ASSERT leaves a test early.
struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <class T>
using GOwned = std::unique_ptr<T, GObjectUnref>;

// The stream and the parser are unreferenced on return, while the message is handed back owned. If
// parsing fails, the pointer holds null, which the tests check with ASSERT_TRUE.
GOwned<GMimeMessage> parse(const Ref<NSData>& bytes) {
    g_mime_init();
    GOwned<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(reinterpret_cast<const char*>(bytes->bytes()), bytes->length()));
    GOwned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    return GOwned<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

// A text part's text in UTF-8, without the line end that ends the part.
std::string textOf(GMimeObject* part) {
    // A part that is not text gives "". The string is copied before g_free.
    char* text = GMIME_IS_TEXT_PART(part) ? g_mime_text_part_get_text(GMIME_TEXT_PART(part)) : nullptr;
    std::string result = text ? text : "";
    g_free(text);
    // Drops one trailing '\n' so that the text compares equal to the body as it was set, which has
    // none.
    if (result.ends_with('\n')) result.pop_back();
    return result;
}

// Words of plain ASCII, with no line break: a paragraph as a user types it.
std::string paragraph(size_t length) {
    std::string text;
    // Adds one character per pass, so the result is exactly length long. Every ninth character is
    // a space, and the rest are letters chosen by i % 26: length 10 gives "abcdefgh j". The spaces
    // give breaking points, but there is never a newline.
    for (size_t i = 0; text.size() < length; ++i) text += (i % 9 == 8) ? ' ' : static_cast<char>('a' + i % 26);
    return text;
}

class MailMessageLineTest : public UITestCase {
protected:
    // Built once for each test with a sender account, one recipient and a subject, so every test
    // starts from a message that can be sent; the tests replace these where they need to.
    Ref<MFMailComposeViewController> composer = [] {
        MFMailComposeViewController::setMailAccount(ns("me@example.com"));
        auto controller = MFMailComposeViewController::controller();
        controller->setToRecipients(nsarray({"ann@example.com"}));
        controller->setSubject(ns("Notes"));
        return controller;
    }();
};

}  // namespace

// Lines longer than 998 characters must force quoted-printable, while a line of exactly 998 plain
// ASCII characters stays 7bit. Either way, the decoded text must equal the body exactly.
TEST_F(MailMessageLineTest, BodiesWithLongLinesAreEncodedAndReadBackWhole) {
    struct Case {
        std::string body;
        bool isHTML;
        GMimeContentEncoding encoding;
    };
    const Case cases[] = {
        {paragraph(3000), false, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE},
        {"<p>" + paragraph(3000) + "</p>", true, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE},
        {paragraph(999) + "\nand a short line", false, GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE},
        // At most 998 characters a line, plain ASCII goes as it is.
        {paragraph(998) + "\nand a short line", false, GMIME_CONTENT_ENCODING_7BIT},
        {"A short note.\nSecond line.", false, GMIME_CONTENT_ENCODING_7BIT},
    };
    for (const Case& c : cases) {
        composer->setMessageBodyIsHTML(ns(c.body), c.isHTML);
        Ref<NSData> bytes = composer->messageData();
        // The body size is printed to tell which case failed.
        EXPECT_LE(longestLine(bytes->view()), 998u) << c.body.size();
        GOwned<GMimeMessage> message = parse(bytes);
        ASSERT_TRUE(message);
        GMimeObject* body = g_mime_message_get_mime_part(message.get());
        ASSERT_TRUE(GMIME_IS_TEXT_PART(body));
        EXPECT_EQ(g_mime_part_get_content_encoding(GMIME_PART(body)), c.encoding) << c.body.size();
        EXPECT_EQ(textOf(body), c.body);
    }
}

// The 3000-character subject has no space to fold at, yet must read back whole. The address with a
// 300-character local part is dropped, leaving only ann. The 200-character media subtype is
// replaced by octet-stream.
TEST_F(MailMessageLineTest, NoHeaderLinePassesTheLimit) {
    // A subject without a space, a file name and a media type far longer than a line, and an address
    // longer than mail carries (left out).
    const std::string word(3000, 'x');
    composer->setSubject(ns(word));
    composer->setToRecipients(nsarray({"ann@example.com", ns(std::string(300, 'a') + "@example.com")}));
    composer->setMessageBodyIsHTML(ns("Attached."), false);
    composer->addAttachmentDataMimeTypeFileName(NSData::dataWithBytes("pdf", 3), ns("application/pdf"),
                                                ns(word + ".pdf"));
    composer->addAttachmentDataMimeTypeFileName(NSData::dataWithBytes("raw", 3),
                                                ns("application/" + std::string(200, 'y')), ns("raw.bin"));
    Ref<NSData> bytes = composer->messageData();
    EXPECT_LE(longestLine(bytes->view()), 998u);
    GOwned<GMimeMessage> message = parse(bytes);
    ASSERT_TRUE(message);
    EXPECT_STREQ(g_mime_message_get_subject(message.get()), word.c_str());
    InternetAddressList* to = g_mime_message_get_addresses(message.get(), GMIME_ADDRESS_TYPE_TO);
    ASSERT_EQ(internet_address_list_length(to), 1);
    EXPECT_STREQ(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(internet_address_list_get_address(to, 0))),
                 "ann@example.com");
    GMimeObject* root = g_mime_message_get_mime_part(message.get());
    ASSERT_TRUE(GMIME_IS_MULTIPART(root));
    // Three parts: the body text first, then the two attachments in the order they were added.
    ASSERT_EQ(g_mime_multipart_get_count(GMIME_MULTIPART(root)), 3);
    GMimeObject* pdf = g_mime_multipart_get_part(GMIME_MULTIPART(root), 1);
    EXPECT_EQ(g_mime_part_get_filename(GMIME_PART(pdf)), word + ".pdf");
    GMimeObject* raw = g_mime_multipart_get_part(GMIME_MULTIPART(root), 2);
    EXPECT_STREQ(g_mime_content_type_get_media_subtype(g_mime_object_get_content_type(raw)), "octet-stream");
}

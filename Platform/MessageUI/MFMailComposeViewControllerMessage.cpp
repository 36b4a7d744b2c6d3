// The composed message as MIME bytes (with GMime): the sender, the visible recipients, the subject, the
// date, the body and the attachments; and its envelope, which also names the Bcc recipients.
#include "Platform/MessageUI/MFMailComposeViewController.h"

#include <gmime/gmime.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/PlatformClock.h"

namespace {

// Owns a GLib object reference.
template <class T>
struct GObjectRef {
    T* object;
    explicit GObjectRef(T* o) : object(o) {}
    ~GObjectRef() {
        if (object) g_object_unref(object);
    }
    GObjectRef(const GObjectRef&) = delete;
    GObjectRef& operator=(const GObjectRef&) = delete;
    T* get() const { return object; }
};

// The longest address that mail can carry: a path of 256 octets with its angle brackets (RFC 5321
// 4.5.3.1.3). A header folds between addresses but never inside one, so a longer one could also pass the
// 998 characters a line may hold.
constexpr size_t kMaximumAddressLength = 254;

// The longest name of a media type or of its subtype (RFC 6838 4.2). A header cannot fold inside either
// name, so an attachment's type with a longer one is not written.
constexpr size_t kMaximumMediaTypeNameLength = 127;

// The addresses of a list that can be written: strings that are not empty, hold no control character
// (a line break would end a header or an envelope line) and are not too long to be delivered. Others are
// left out with a log line.
std::vector<std::string> writableAddresses(const Ref<NSArray>& addresses) {
    std::vector<std::string> kept;
    for (const Id& object : *addresses) {
        auto address = as<NSString>(object);
        if (!address || address->length() == 0) continue;
        std::string text = address->UTF8String();
        if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; })) {
            NSLog("MFMailComposeViewController: the address %@ holds a control character and is left out", object);
            continue;
        }
        if (text.size() > kMaximumAddressLength) {
            NSLog("MFMailComposeViewController: an address of %zu bytes is longer than mail carries and is left out",
                  text.size());
            continue;
        }
        kept.push_back(std::move(text));
    }
    return kept;
}

// The mail account's address, when there is one that can be written.
std::vector<std::string> senderAddress() {
    Ref<NSString> account = MFMailComposeViewController::mailAccount();
    return account ? writableAddresses(NSArray::arrayWithObject(account)) : std::vector<std::string>();
}

void addAddresses(GMimeMessage* message, GMimeAddressType type, const std::vector<std::string>& addresses) {
    InternetAddressList* list = g_mime_message_get_addresses(message, type);
    for (const std::string& address : addresses) {
        // Each entry is one address, given whole to the mailbox: its text never becomes header syntax.
        InternetAddress* mailbox = internet_address_mailbox_new(nullptr, address.c_str());
        internet_address_list_add(list, mailbox);
        g_object_unref(mailbox);
    }
}

GMimeObject* attachmentPart(const Ref<NSDictionary>& attachment) {
    auto data = as<NSData>(attachment->objectForKey("data"));
    auto mimeType = as<NSString>(attachment->objectForKey("mimeType"));
    auto fileName = as<NSString>(attachment->objectForKey("fileName"));
    GMimeContentType* type = g_mime_content_type_parse(nullptr, mimeType ? mimeType->UTF8String() : "");
    if (type && (std::strlen(g_mime_content_type_get_media_type(type)) > kMaximumMediaTypeNameLength ||
                 std::strlen(g_mime_content_type_get_media_subtype(type)) > kMaximumMediaTypeNameLength)) {
        NSLog("MFMailComposeViewController: an attachment's media type is too long and goes as "
              "application/octet-stream");
        g_object_unref(type);
        type = nullptr;
    }
    GMimePart* part = g_mime_part_new_with_type(type ? g_mime_content_type_get_media_type(type) : "application",
                                                type ? g_mime_content_type_get_media_subtype(type) : "octet-stream");
    if (type) g_object_unref(type);
    if (fileName) g_mime_part_set_filename(part, fileName->UTF8String());
    GObjectRef<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(data ? reinterpret_cast<const char*>(data->bytes()) : "", data ? data->length() : 0));
    GObjectRef<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

}  // namespace

Ref<NSData> MFMailComposeViewController::messageData() const {
    static std::once_flag initialised;
    std::call_once(initialised, [] { g_mime_init(); });
    GObjectRef<GMimeMessage> message(g_mime_message_new(TRUE));
    addAddresses(message.get(), GMIME_ADDRESS_TYPE_FROM, senderAddress());
    // The Bcc recipients are the envelope's alone: everyone who reads the message would see them here.
    addAddresses(message.get(), GMIME_ADDRESS_TYPE_TO, writableAddresses(toRecipients_));
    addAddresses(message.get(), GMIME_ADDRESS_TYPE_CC, writableAddresses(ccRecipients_));
    g_mime_message_set_subject(message.get(), subject_ ? subject_->UTF8String() : "", "utf-8");
    GDateTime* date = g_date_time_new_from_unix_utc(static_cast<gint64>(std::floor(PlatformClock::wallNow())));
    if (date) {
        g_mime_message_set_date(message.get(), date);
        g_date_time_unref(date);
    }
    GMimeTextPart* text = g_mime_text_part_new_with_subtype(isHTML_ ? "html" : "plain");
    g_mime_text_part_set_text(text, body_ ? body_->UTF8String() : "");
    // GMime marks ASCII text 7bit, which encoding under the 7-bit constraint keeps even when a line passes
    // the 998 characters a line may hold (RFC 5322 2.1.1); the best encoding under that constraint also
    // counts the longest line, and gives quoted-printable (or base64) for such a text.
    GMimeContentEncoding best = g_mime_part_get_best_content_encoding(GMIME_PART(text), GMIME_ENCODING_CONSTRAINT_7BIT);
    if (best != GMIME_CONTENT_ENCODING_DEFAULT) g_mime_part_set_content_encoding(GMIME_PART(text), best);
    if (attachments_->count() == 0) {
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(text));
    } else {
        GObjectRef<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text));
        for (const Id& object : *attachments_) {
            GMimeObject* part = attachmentPart(as<NSDictionary>(object));
            g_mime_multipart_add(mixed.get(), part);
            g_object_unref(part);
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    }
    g_object_unref(text);
    // Every part gets a transfer encoding that keeps its lines legal: 7-bit text of at most 998 characters
    // a line (quoted-printable or base64 where the text needs it).
    g_mime_object_encode(GMIME_OBJECT(message.get()), GMIME_ENCODING_CONSTRAINT_7BIT);
    GObjectRef<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), nullptr, out.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return NSData::dataWithBytes(bytes->data, bytes->len);
}

Ref<NSData> MFMailComposeViewController::envelopeData() const {
    std::vector<std::string> from = senderAddress();
    std::string envelope = "MAIL FROM:<" + (from.empty() ? std::string() : from.front()) + ">\r\n";
    for (const Ref<NSArray>& list : {toRecipients_, ccRecipients_, bccRecipients_}) {
        for (const std::string& address : writableAddresses(list)) envelope += "RCPT TO:<" + address + ">\r\n";
    }
    return NSData::dataWithBytes(envelope.data(), envelope.size());
}

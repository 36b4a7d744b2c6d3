// The composed message as MIME bytes (with GMime): the addresses, the subject, the date, the body and the
// attachments.
#include "Platform/MessageUI/MFMailComposeViewController.h"

#include <gmime/gmime.h>

#include <cmath>
#include <mutex>

#include "Platform/Foundation/NSDictionary.h"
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

void addAddresses(GMimeMessage* message, GMimeAddressType type, const Ref<NSArray>& addresses) {
    InternetAddressList* list = g_mime_message_get_addresses(message, type);
    for (const Id& object : *addresses) {
        auto address = as<NSString>(object);
        if (!address || address->length() == 0) continue;
        // Each entry is one address, given whole to the mailbox: its text never becomes header syntax.
        InternetAddress* mailbox = internet_address_mailbox_new(nullptr, address->UTF8String());
        internet_address_list_add(list, mailbox);
        g_object_unref(mailbox);
    }
}

GMimeObject* attachmentPart(const Ref<NSDictionary>& attachment) {
    auto data = as<NSData>(attachment->objectForKey("data"));
    auto mimeType = as<NSString>(attachment->objectForKey("mimeType"));
    auto fileName = as<NSString>(attachment->objectForKey("fileName"));
    GMimeContentType* type = g_mime_content_type_parse(nullptr, mimeType ? mimeType->UTF8String() : "");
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
    addAddresses(message.get(), GMIME_ADDRESS_TYPE_TO, toRecipients_);
    addAddresses(message.get(), GMIME_ADDRESS_TYPE_CC, ccRecipients_);
    addAddresses(message.get(), GMIME_ADDRESS_TYPE_BCC, bccRecipients_);
    g_mime_message_set_subject(message.get(), subject_ ? subject_->UTF8String() : "", "utf-8");
    GDateTime* date = g_date_time_new_from_unix_utc(static_cast<gint64>(std::floor(PlatformClock::wallNow())));
    if (date) {
        g_mime_message_set_date(message.get(), date);
        g_date_time_unref(date);
    }
    GMimeTextPart* text = g_mime_text_part_new_with_subtype(isHTML_ ? "html" : "plain");
    g_mime_text_part_set_text(text, body_ ? body_->UTF8String() : "");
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
    GObjectRef<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), nullptr, out.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return NSData::dataWithBytes(bytes->data, bytes->len);
}

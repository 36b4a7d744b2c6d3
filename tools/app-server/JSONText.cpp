/*
 * Parses and writes JSON with the jsoncpp library and makes arbitrary bytes fit into JSON strings.
 * parseJSON and compactJSON each build a fresh reader or writer on every call, so the two share no
 * state. validUTF8 cleans request text before it is stored in values that compactJSON writes.
 */
#include "JSONText.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <memory>

namespace appserver {

std::optional<Json::Value> parseJSON(std::string_view text) {
    Json::CharReaderBuilder builder;
    // Strict mode rejects comments and trailing content. The two overrides then allow a repeated
    // key, whose last value wins, and a root that is neither an object nor an array.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["rejectDupKeys"] = false;
    builder["strictRoot"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return std::nullopt;
    return root;
}

std::string compactJSON(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value);
}

std::string validUTF8(std::string_view text) {
    static const char kReplacement[] = "\xEF\xBF\xBD";
    std::string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length. A continuation byte, or any byte from 0xF8 up,
        // gives 0, which marks the sequence invalid.
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= text.size();
        unsigned codePoint = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (size_t k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        static const unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // For example, "\xC0\x80" decodes to 0, below the two-byte minimum of 0x80, so it is
        // overlong and replaced. "\xED\xA0\x80" decodes to 0xD800, a surrogate, and is replaced
        // too.
        if (valid && length > 1 &&
            (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))) {
            valid = false;
        }
        if (valid) {
            result.append(text.substr(i, length));
            i += length;
        } else {
            result += kReplacement;
            // An invalid sequence costs one replacement character and advances only one byte, so
            // decoding restarts at the next byte. A truncated "\xE2\x82" at the end therefore
            // becomes two U+FFFD.
            i += 1;
        }
    }
    return result;
}

}  // namespace appserver

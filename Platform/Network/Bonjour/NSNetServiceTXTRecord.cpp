// A TXT record's wire form (length-prefixed "key=value" strings) read into a dictionary and written from one.
#include "Platform/Network/Bonjour/NSNetService.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"

namespace {

// A string's length is one byte, so no entry can exceed 255 bytes.
constexpr size_t kMaximumTXTString = 255;

// A key is one or more printable ASCII characters without '='; "path" passes, while "" and "a=b"
// do not.
bool isTXTKey(std::string_view key) {
    if (key.empty()) return false;
    return std::all_of(key.begin(), key.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '='; });
}

}  // namespace

// Each entry is a length byte followed by that many bytes. A length that runs past the end, or a
// bad key, makes the whole record nil. For example, 03 'a' '=' '1' reads as {a: data "1"}.
Ref<NSDictionary> NSNetService::dictionaryFromTXTRecordData(const Ref<NSData>& data) {
    if (!data) return nullptr;
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    std::string_view bytes = data->view();
    size_t at = 0;
    while (at < bytes.size()) {
        size_t length = static_cast<unsigned char>(bytes[at++]);
        if (length > bytes.size() - at) return nullptr;
        std::string_view entry = bytes.substr(at, length);
        at += length;
        if (entry.empty()) continue;  // the one empty string of a record without entries
        size_t equals = entry.find('=');
        std::string_view key = entry.substr(0, equals);
        if (!isTXTKey(key)) return nullptr;
        Ref<NSString> keyText = ns(std::string(key));
        // When a key appears twice, the first entry wins.
        if (dictionary->objectForKey(keyText)) continue;
        // An entry without '=' gives empty data, the same as "key=".
        std::string_view value =
            equals == std::string_view::npos ? std::string_view() : entry.substr(equals + 1);
        dictionary->setObjectForKey(NSData::dataWithBytes(value.data(), value.size()), keyText);
    }
    return dictionary;
}

// NSData and NSString values are written after '=', and nil or NSNull gives the bare key. Any
// other value, a bad key, or an entry over 255 bytes makes the result nil.
Ref<NSData> NSNetService::dataFromTXTRecordDictionary(const Ref<NSDictionary>& dictionary) {
    if (!dictionary) return nullptr;
    Ref<NSMutableData> data = NSMutableData::data();
    for (const auto& [key, value] : *dictionary) {
        auto keyText = as<NSString>(key);
        if (!keyText || !isTXTKey(keyText->utf8())) return nullptr;
        std::string entry = keyText->utf8();
        if (auto bytes = as<NSData>(value)) {
            entry += "=";
            entry += bytes->view();
        } else if (auto text = as<NSString>(value)) {
            entry += "=" + text->utf8();
        } else if (value && !value->isKindOf<NSNull>()) {
            return nullptr;
        }
        if (entry.size() > kMaximumTXTString) return nullptr;
        // The size is at most 255 here, so it fits the one-byte prefix.
        uint8_t length = static_cast<uint8_t>(entry.size());
        data->appendBytes(&length, 1);
        data->appendBytes(entry.data(), entry.size());
    }
    return data;
}

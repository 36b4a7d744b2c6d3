#pragma once
// JSON text for the server's settings files and its request log, and for the tests that read that log.

#include <optional>
#include <string>
#include <string_view>

namespace Json {
class Value;
}

namespace appserver {

// The value of a JSON text (an object, an array or a scalar); nil when the text is not JSON or has
// anything but white space after the value. Keys given twice keep the last value.
std::optional<Json::Value> parseJSON(std::string_view text);
// The value as JSON on one line, with no white space between tokens.
std::string compactJSON(const Json::Value& value);
// The text with every byte sequence that is not UTF-8 replaced by U+FFFD, so that it can go into JSON.
std::string validUTF8(std::string_view text);

}  // namespace appserver

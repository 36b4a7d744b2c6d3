// The settings file of a path in the answer folder: its JSON object read into the answer's settings, each key
// checked.
#include "AnswerFolder.h"

#include <json/value.h>

#include <string>

#include "JSONText.h"

namespace appserver {

// Each key of the object is checked, and the first bad one refuses the whole file with a reason.
// The error pointer may be null, in which case only nullopt comes back. Missing keys keep the
// struct's defaults, so "{}" gives a normal 200 answer.
std::optional<AnswerSettings> AnswerSettings::fromJSON(std::string_view text, std::string* error) {
    auto refuse = [error](const std::string& reason) -> std::optional<AnswerSettings> {
        if (error) *error = reason;
        return std::nullopt;
    };
    std::optional<Json::Value> parsed = parseJSON(text);
    if (!parsed) return refuse("not JSON");
    const Json::Value& root = *parsed;
    if (!root.isObject()) return refuse("not a JSON object");
    AnswerSettings settings;
    for (const std::string& key : root.getMemberNames()) {
        const Json::Value& value = root[key];
        // Only integer JSON types count here, so "status": 200.0 is refused even though it is
        // numeric.
        bool isInteger = value.type() == Json::intValue || value.type() == Json::uintValue;
        if (key == "status") {
            if (!isInteger || !value.isInt64() || value.asInt64() < 100 || value.asInt64() > 599) {
                return refuse("\"status\" is not a status code from 100 to 599");
            }
            settings.status = value.asInt();
        } else if (key == "headers") {
            if (!value.isObject()) return refuse("\"headers\" is not an object");
            for (const std::string& name : value.getMemberNames()) {
                const Json::Value& field = value[name];
                // Names containing ':', CR, LF, tab or space are refused, and so are values with a
                // line break, because they would split or corrupt the header line they become.
                bool clean = !name.empty() && name.find_first_of(":\r\n\t ") == std::string::npos;
                if (!clean || !field.isString() || field.asString().find_first_of("\r\n") != std::string::npos) {
                    return refuse("the header \"" + name + "\" is not a field name with a one-line text value");
                }
                settings.headers.emplace_back(name, field.asString());
            }
        } else if (key == "delay" || key == "trickle") {
            // Any number counts, integer or not: "delay": 1.5 waits a second and a half. Negative
            // values and anything above 600 are refused.
            if (!value.isNumeric() || !(value.asDouble() >= 0) || value.asDouble() > 600) {
                return refuse("\"" + key + "\" is not a number of seconds from 0 to 600");
            }
            (key == "delay" ? settings.delay : settings.trickle) = value.asDouble();
        } else if (key == "answer") {
            // A value that is not a string becomes "", which is then refused like any unknown
            // kind.
            std::string kind = value.isString() ? value.asString() : "";
            if (kind == "normal") {
                settings.kind = Kind::Normal;
            } else if (kind == "garbage") {
                settings.kind = Kind::Garbage;
            } else if (kind == "none") {
                settings.kind = Kind::None;
            } else {
                return refuse("\"answer\" is not \"normal\", \"garbage\" or \"none\"");
            }
        } else if (key == "username" || key == "password") {
            if (!value.isString()) return refuse("\"" + key + "\" is not text");
            (key == "username" ? settings.username : settings.password) = value.asString();
            // Either key alone turns authentication on, and the other key stays empty. A file
            // holding only "password": "p" expects the credentials ":p".
            settings.requiresAuthentication = true;
        } else {
            return refuse("unknown key \"" + key + "\"");
        }
    }
    return settings;
}

}  // namespace appserver

#include "AnswerFolder.h"

#include <json/value.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "JSONText.h"

namespace appserver {

namespace {

std::optional<std::string> readRegularFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string contentTypeFor(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (extension == ".json") return "application/json";
    if (extension == ".html") return "text/html; charset=utf-8";
    if (extension == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

std::string errorBody(const std::string& message) {
    Json::Value body(Json::objectValue);
    body["error"] = message;
    return compactJSON(body);
}

}  // namespace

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
                bool clean = !name.empty() && name.find_first_of(":\r\n\t ") == std::string::npos;
                if (!clean || !field.isString() || field.asString().find_first_of("\r\n") != std::string::npos) {
                    return refuse("the header \"" + name + "\" is not a field name with a one-line text value");
                }
                settings.headers.emplace_back(name, field.asString());
            }
        } else if (key == "delay") {
            if (!value.isNumeric() || !(value.asDouble() >= 0) || value.asDouble() > 600) {
                return refuse("\"delay\" is not a number of seconds from 0 to 600");
            }
            settings.delay = value.asDouble();
        } else if (key == "answer") {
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
            settings.requiresAuthentication = true;
        } else {
            return refuse("unknown key \"" + key + "\"");
        }
    }
    return settings;
}

bool AnswerFolder::isSafePath(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return false;
    std::string_view rest = path.substr(1);
    while (true) {
        size_t slash = rest.find('/');
        std::string_view component = rest.substr(0, slash);
        if (component.empty() || component == "." || component == "..") return false;
        if (slash == std::string_view::npos) return true;
        rest.remove_prefix(slash + 1);
    }
}

std::string AnswerFolder::basicAuthorization(std::string_view username, std::string_view password) {
    static const char* const kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string plain = std::string(username) + ":" + std::string(password);
    std::string encoded;
    for (size_t i = 0; i < plain.size(); i += 3) {
        unsigned value = static_cast<unsigned char>(plain[i]) << 16;
        if (i + 1 < plain.size()) value |= static_cast<unsigned char>(plain[i + 1]) << 8;
        if (i + 2 < plain.size()) value |= static_cast<unsigned char>(plain[i + 2]);
        encoded += kAlphabet[(value >> 18) & 63];
        encoded += kAlphabet[(value >> 12) & 63];
        encoded += i + 1 < plain.size() ? kAlphabet[(value >> 6) & 63] : '=';
        encoded += i + 2 < plain.size() ? kAlphabet[value & 63] : '=';
    }
    return "Basic " + encoded;
}

std::string garbageBody() {
    static const char kBytes[] = "}{ not JSON \xff\xfe\x00\x01 <html>";
    return std::string(kBytes, sizeof kBytes - 1) + std::string(64, '\x7f');
}

Answer AnswerFolder::answer(std::string_view method, std::string_view path, std::string_view authorization) const {
    Answer answer;
    answer.contentType = "application/json";
    if (!isSafePath(path)) {
        answer.status = 404;
        answer.body = errorBody("no such path");
        return answer;
    }
    std::string base = root_ + std::string(path);
    std::string withMethod = base + "." + std::string(method);

    std::optional<AnswerSettings> settings;
    for (const std::string& candidate : {withMethod + ".settings", base + ".settings"}) {
        std::optional<std::string> text = readRegularFile(candidate);
        if (!text) continue;
        std::string reason;
        settings = AnswerSettings::fromJSON(*text, &reason);
        if (!settings) {
            answer.status = 500;
            answer.body = errorBody(candidate.substr(root_.size()) + ": " + reason);
            return answer;
        }
        break;
    }
    std::optional<std::string> body;
    for (const std::string& candidate : {withMethod + ".json", base + ".json", base}) {
        body = readRegularFile(candidate);
        if (body) {
            answer.contentType = contentTypeFor(candidate);
            break;
        }
    }
    if (!settings && !body) {
        answer.status = 404;
        answer.body = errorBody("no answer for " + std::string(method) + " " + std::string(path));
        return answer;
    }
    if (!settings) settings.emplace();
    answer.delay = settings->delay;
    if (settings->requiresAuthentication &&
        authorization != basicAuthorization(settings->username, settings->password)) {
        answer.status = 401;
        answer.headers.emplace_back("WWW-Authenticate", "Basic realm=\"app-server\"");
        answer.body = errorBody("authentication required");
        return answer;
    }
    answer.status = settings->status;
    answer.headers = settings->headers;
    answer.none = settings->kind == AnswerSettings::Kind::None;
    answer.garbage = settings->kind == AnswerSettings::Kind::Garbage;
    answer.body = settings->kind == AnswerSettings::Kind::Garbage ? garbageBody() : body.value_or("");
    if (!body && settings->kind != AnswerSettings::Kind::Garbage) answer.contentType.clear();
    return answer;
}

}  // namespace appserver

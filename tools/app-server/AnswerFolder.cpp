// Which file of the answer folder answers a request: the path checked, the settings and body files looked
// up by method, the credentials compared, and the answer put together.
#include "AnswerFolder.h"

#include <json/value.h>
#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

#include "JSONText.h"

namespace appserver {

namespace {

// Returns the whole content of a regular file, or nothing when the path is missing, unreadable, or
// names a directory or any other non-regular entry. The stat check lets the lookups below pass
// over a folder that shares its name with a candidate, such as the bare "/v1" when "/v1/items"
// exists.
std::optional<std::string> readRegularFile(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    // The loop reads 8192-byte chunks until fread returns 0, which happens at end of file or on a
    // read error; a failed read therefore yields the bytes read so far.
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, count);
    std::fclose(file);
    return bytes;
}

// The extension of the path's last component, as the filesystem library answers it: from its last dot,
// none for "." and "..", and none when the only dot begins the name.
std::string extensionOf(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..") return "";
    size_t dot = name.rfind('.');
    // For example, "items.GET.json" gives ".json", while "items" and ".settings" give none.
    if (dot == std::string::npos || dot == 0) return "";
    return name.substr(dot);
}

// Only the three extensions that answer files use get a type. A body found at the bare path, such
// as "/v1/items", is sent as "application/octet-stream".
std::string contentTypeFor(const std::string& path) {
    std::string extension = extensionOf(path);
    if (extension == ".json") return "application/json";
    if (extension == ".html") return "text/html; charset=utf-8";
    if (extension == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// Refusals are {"error": message} on one line, so a client that reads JSON can still parse the
// server's own errors.
std::string errorBody(const std::string& message) {
    Json::Value body(Json::objectValue);
    body["error"] = message;
    return compactJSON(body);
}

}  // namespace

bool AnswerFolder::isSafePath(std::string_view path) {
    // The NUL check matters because the path later goes to stat and fopen as a C string, where a
    // NUL would cut it short.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return false;
    std::string_view rest = path.substr(1);
    while (true) {
        size_t slash = rest.find('/');
        std::string_view component = rest.substr(0, slash);
        // Tracing "/a//b": the second component is empty, so the result is false. "/" and "/a/"
        // fail the same way on their empty last component, and "/a/../b" fails on "..".
        if (component.empty() || component == "." || component == "..") return false;
        if (slash == std::string_view::npos) return true;
        rest.remove_prefix(slash + 1);
    }
}

// Builds "Basic " plus the base64 of "username:password", turning each group of three input bytes
// into four characters. Username "a" with password "b" gives "a:b", three bytes, which encode to
// "Basic YTpi" with no padding.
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
        // When the last group has fewer than three bytes, the missing positions become '='. A
        // four-byte plain such as "ab:c" leaves one byte in its last group, so it ends in "==".
        encoded += i + 1 < plain.size() ? kAlphabet[(value >> 6) & 63] : '=';
        encoded += i + 2 < plain.size() ? kAlphabet[value & 63] : '=';
    }
    return "Basic " + encoded;
}

// The length is given explicitly so that the bytes after the literal's embedded zero byte are
// kept; only the terminator is dropped.
std::string garbageBody() {
    static const char kBytes[] = "}{ not JSON \xff\xfe\x00\x01 <html>";
    return std::string(kBytes, sizeof kBytes - 1) + std::string(64, '\x7f');
}

Answer AnswerFolder::answer(std::string_view method, std::string_view path, std::string_view authorization) const {
    // The path's answer is built first. The folder's own settings then either put their headers in
    // front of it or replace it entirely.
    Answer answer = pathAnswer(method, path, authorization);
    // The folder's own settings (no path reaches them: "/" is no safe path) hold fields for every answer.
    const std::string everyAnswer = root_ + "/.settings";
    std::optional<std::string> text = readRegularFile(everyAnswer);
    // A missing folder settings file leaves the answer untouched.
    if (!text) return answer;
    std::string reason;
    std::optional<AnswerSettings> settings = AnswerSettings::fromJSON(*text, &reason);
    // The check compares against the defaults, so a folder settings file that spells a default
    // out, such as "status": 200, is still accepted. A "delay" of 1 or any "username" turns every
    // request into a 500.
    if (settings && !(settings->status == 200 && settings->delay == 0 && settings->trickle == 0 &&
                      settings->kind == AnswerSettings::Kind::Normal && !settings->requiresAuthentication)) {
        settings.reset();
        reason = "only \"headers\" apply to every answer";
    }
    if (!settings) {
        Answer refused;
        refused.status = 500;
        refused.contentType = "application/json";
        refused.body = errorBody("/.settings: " + reason);
        return refused;
    }
    // The folder's fields go before the path's own. They also reach the 404, 401 and 500 answers
    // that pathAnswer builds.
    answer.headers.insert(answer.headers.begin(), settings->headers.begin(), settings->headers.end());
    return answer;
}

Answer AnswerFolder::pathAnswer(std::string_view method, std::string_view path, std::string_view authorization) const {
    Answer answer;
    answer.contentType = "application/json";
    if (!isSafePath(path)) {
        answer.status = 404;
        answer.body = errorBody("no such path");
        return answer;
    }
    // For example, root "/srv/answers" with GET "/v1/items" gives base "/srv/answers/v1/items" and
    // withMethod "/srv/answers/v1/items.GET". The method is used as the request spells it.
    std::string base = root_ + std::string(path);
    std::string withMethod = base + "." + std::string(method);

    std::optional<AnswerSettings> settings;
    // The method-specific settings win. The first candidate that exists is used even when it is
    // invalid, which gives a 500 naming the file relative to the folder rather than a fallback to
    // the general file.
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
    // The body follows the same order: "items.GET.json", then "items.json", then the bare "items".
    // The content type follows whichever file was found.
    for (const std::string& candidate : {withMethod + ".json", base + ".json", base}) {
        body = readRegularFile(candidate);
        if (body) {
            answer.contentType = contentTypeFor(candidate);
            break;
        }
    }
    // A path answers when it has either kind of file. Settings alone give an empty body, and a
    // body alone gets the default settings, which means status 200.
    if (!settings && !body) {
        answer.status = 404;
        answer.body = errorBody("no answer for " + std::string(method) + " " + std::string(path));
        return answer;
    }
    if (!settings) settings.emplace();
    answer.delay = settings->delay;
    answer.trickle = settings->trickle;
    // Authentication is checked before the configured status is applied. A wrong or missing field
    // gets a 401 carrying only the WWW-Authenticate field, but the delay and trickle already
    // copied still apply.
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
    // A garbage answer replaces the body file's bytes but keeps that file's content type, or
    // application/json when no body file was found.
    answer.body = settings->kind == AnswerSettings::Kind::Garbage ? garbageBody() : body.value_or("");
    // Clearing the type when there is no body lets the server set no content at all, unless the
    // settings carry their own Content-Type field.
    if (!body && settings->kind != AnswerSettings::Kind::Garbage) answer.contentType.clear();
    return answer;
}

}  // namespace appserver

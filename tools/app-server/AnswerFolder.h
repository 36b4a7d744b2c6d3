#pragma once
// The folder of answers that the stand-in application server serves (README.md beside this file): which
// file answers a method and a path, and the settings that make a path answer slowly or byte by byte,
// with an error status, with garbage or not at all.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace appserver {

using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// How a path answers, from its ".settings" file (a JSON object; every key optional).
struct AnswerSettings {
    enum class Kind { Normal, Garbage, None };

    int status = 200;          // "status": 100 to 599
    HeaderFields headers;      // "headers": {"Name": "value", ...}
    double delay = 0;          // "delay": seconds before the answer, 0 to 600
    double trickle = 0;        // "trickle": seconds between the body's bytes, 0 (all at once) to 600
    Kind kind = Kind::Normal;  // "answer": "normal", "garbage" (a body that is not JSON) or "none"
    std::string username;      // "username" and "password": basic authentication is required
    std::string password;
    bool requiresAuthentication = false;

    // nil, with the reason, for text that is not such an object.
    static std::optional<AnswerSettings> fromJSON(std::string_view text, std::string* error);
};

// What the server answers to one request.
struct Answer {
    int status = 200;
    HeaderFields headers;
    std::string body;
    std::string contentType;
    double delay = 0;
    double trickle = 0;  // seconds between the body's bytes
    bool none = false;   // no answer at all
    bool garbage = false;
};

class AnswerFolder {
public:
    explicit AnswerFolder(std::string root) : root_(std::move(root)) {}

    // The answer to the method and the (decoded) path; the authorization is the request's field. The
    // header fields of the folder's own ".settings", when it has one, come first in every answer.
    Answer answer(std::string_view method, std::string_view path, std::string_view authorization) const;
    // Whether the path stays inside the folder: it begins with "/" and has no "." or ".." component,
    // no empty one and no NUL.
    static bool isSafePath(std::string_view path);
    // The field value that basic authentication with these credentials sends.
    static std::string basicAuthorization(std::string_view username, std::string_view password);

private:
    Answer pathAnswer(std::string_view method, std::string_view path, std::string_view authorization) const;

    std::string root_;
};

// The body of the "garbage" answers: bytes that no JSON reader takes.
std::string garbageBody();

}  // namespace appserver

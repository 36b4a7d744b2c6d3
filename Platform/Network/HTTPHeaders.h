#pragma once
// Header fields of HTTP requests and answers, and the texts that describe requests without their secrets.
//
// HTTPHeaders is a dictionary from field name to value, as received or as given, whose description
// masks the values of the secret fields (credentials and cookies), so that a log line of a request's or
// an answer's headers never shows them. HTTPHeaderParser reads the header lines of an answer (from the
// network or from a cache file) into one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/NSDictionary.h"

class NSURL;

class HTTPHeaders : public NSDictionary {
    K_CLASS(HTTPHeaders, NSDictionary)

    using Field = std::pair<std::string, std::string>;
    // Later fields of a name (compared without case) replace earlier ones, keeping the first one's place
    // and spelling. Bytes that are not UTF-8 are read as ISO Latin 1.
    static Ref<HTTPHeaders> headersWithFields(const std::vector<Field>& fields);

    // The value of the field, its name compared without case; nil when there is none.
    Ref<NSString> headerNamed(std::string_view name) const;
    // The fields as "Name: value" lines, each ended by "\r\n", in their order.
    std::string headerLines() const;

    // Whether the field's value is a secret that descriptions mask as "***": Authorization,
    // Proxy-Authorization, Cookie and Set-Cookie.
    static bool isSecretField(std::string_view name);
    void appendDescription(NSDescription::Text& out, int level) const override;

protected:
    HTTPHeaders() = default;
};

// Reads the lines of one or more answers' heads ("HTTP/1.1 200 OK", "Name: value", ..., ""). A status
// line starts a new answer and forgets the fields before it, so after redirections and interim answers
// the parser holds the last answer's head.
class HTTPHeaderParser {
public:
    enum class Line { Status, Field, Continuation, End, Ignored };

    // One line, with or without its "\r\n".
    Line addLine(std::string_view line);
    // The status code of the last status line; 0 before one.
    int statusCode() const { return statusCode_; }
    const std::string& statusLine() const { return statusLine_; }
    // Whether the last answer's head has ended (its empty line has been read).
    bool isComplete() const { return complete_; }
    const std::vector<HTTPHeaders::Field>& fields() const { return fields_; }
    Ref<HTTPHeaders> headers() const { return HTTPHeaders::headersWithFields(fields_); }
    void reset();

    // Reads a whole head: lines separated by "\n" or "\r\n". A head without a status line is read as
    // fields alone.
    static HTTPHeaderParser parse(std::string_view text);

private:
    int statusCode_ = 0;
    std::string statusLine_;
    bool complete_ = false;
    std::vector<HTTPHeaders::Field> fields_;
};

// The URL's text with its user name and password replaced by "***", for descriptions and log lines.
// "(null)" for nil.
Ref<NSString> HTTPMaskedURLText(const Ref<NSURL>& url);
// The URL without its user name and password; the URL itself when it has none.
Ref<NSURL> HTTPURLWithoutCredentials(const Ref<NSURL>& url);

#pragma once
// Header fields of HTTP requests and answers, and the texts that describe requests without their secrets.
//
// HTTPHeaders is a dictionary from field name to value, as received or as given, whose description
// masks the values of the secret fields (credentials and cookies), so that a log line of a request's or
// an answer's headers never shows them. HTTPHeaderParser reads the header lines of an answer (from the
// network or from a cache file) into one. Both take time in proportion to the fields' bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/NSDictionary.h"

class NSURL;

// The most fields that the head of one answer may have (libcurl bounds its bytes: 300 KB). An answer
// with more fails its request as too large; the parser reads no field past it.
inline constexpr size_t kHTTPMaximumHeaderFields = 1000;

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
// the parser holds the last answer's head. A field past kHTTPMaximumHeaderFields in one head is refused.
class HTTPHeaderParser {
public:
    enum class Line { Status, Field, Continuation, End, Ignored, Refused };

    // One line, with or without its "\r\n".
    Line addLine(std::string_view line);
    // The status code of the last status line; 0 before one.
    int statusCode() const { return statusCode_; }
    const std::string& statusLine() const { return statusLine_; }
    // Whether the last answer's head has ended (its empty line has been read).
    bool isComplete() const { return complete_; }
    // Whether a field of the last answer's head was refused: it has more than kHTTPMaximumHeaderFields.
    bool hasTooManyFields() const { return tooManyFields_; }
    const std::vector<HTTPHeaders::Field>& fields() const { return fields_; }
    Ref<HTTPHeaders> headers() const { return HTTPHeaders::headersWithFields(fields_); }
    void reset();

    // The bytes that the parser holds (its status line and fields, counted as the C library allocates
    // them, an upper bound), and at most what it holds once the line is added: its storage may double
    // as it grows. For charging a budget before the line is kept.
    size_t heldBytes() const;
    size_t heldBytesWith(std::string_view line) const { return 2 * heldBytes() + 2 * line.size() + kLineBytes; }

    // Reads a whole head: lines separated by "\n" or "\r\n", up to the first refused one. A head without
    // a status line is read as fields alone.
    static HTTPHeaderParser parse(std::string_view text);

private:
    // Beyond a line's bytes, what it may add: a field's slot and two texts' allocations.
    static constexpr size_t kLineBytes = 256;

    int statusCode_ = 0;
    std::string statusLine_;
    bool complete_ = false;
    bool tooManyFields_ = false;
    std::vector<HTTPHeaders::Field> fields_;
    size_t textBytes_ = 0;  // what the fields' texts take outside the fields themselves
};

// The URL's text with its user name and password replaced by "***", for descriptions and log lines.
// "(null)" for nil.
Ref<NSString> HTTPMaskedURLText(const Ref<NSURL>& url);
// The URL without its user name and password; the URL itself when it has none.
Ref<NSURL> HTTPURLWithoutCredentials(const Ref<NSURL>& url);

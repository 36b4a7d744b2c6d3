#pragma once
// URLs: the text split into scheme, user, password, host, port, path, query and fragment (RFC 3986),
// and file URLs for paths.

#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

class NSURL : public NSObject {
    K_CLASS(NSURL, NSObject)

    // nil when the text is nil or not a URL (no characters outside the URL character set, a valid
    // scheme when there is one, a numeric port).
    static Ref<NSURL> URLWithString(const Ref<NSString>& text);
    // The text, a URL reference, resolved against a base URL as RFC 3986 section 5.2 says ("../g" against
    // "http://a/b/c/d;p?q" gives "http://a/b/g"): the result is the absolute URL, its text the resolved
    // one. nil when the text is not a URL; the text alone when the base is nil.
    static Ref<NSURL> URLWithStringRelativeToURL(const Ref<NSString>& text, const Ref<NSURL>& base);
    // "file://" and the path (percent-encoded where needed); a directory path ends with "/".
    static Ref<NSURL> fileURLWithPath(const Ref<NSString>& path);
    static Ref<NSURL> fileURLWithPathIsDirectory(const Ref<NSString>& path, bool isDirectory);

    Ref<NSString> absoluteString() const { return text_; }
    Ref<NSString> scheme() const { return scheme_; }
    Ref<NSString> user() const { return user_; }
    Ref<NSString> password() const { return password_; }
    Ref<NSString> host() const { return host_; }
    Ref<NSNumber> port() const { return port_; }
    // The path with percent escapes removed, byte for byte: a file path in bytes that are not UTF-8 comes
    // back as fileURLWithPath was given it. "" when the URL has none.
    Ref<NSString> path() const;
    Ref<NSString> query() const { return query_; }
    Ref<NSString> fragment() const { return fragment_; }
    Ref<NSString> lastPathComponent() const { return path()->lastPathComponent(); }
    Ref<NSString> pathExtension() const { return path()->pathExtension(); }
    bool isFileURL() const;
    Ref<NSURL> URLByAppendingPathComponent(const Ref<NSString>& component) const;

    Ref<NSString> description() const override { return text_; }
    NSUInteger hash() const override { return text_->hash(); }
    Id copy() const override { return self(); }

    // Percent-encoding helpers shared by the URL and query-string code.
    static std::string percentEncode(std::string_view text, std::string_view allowed);
    // nil when an escape is malformed or the result is not UTF-8.
    static Ref<NSString> percentDecode(std::string_view text);

protected:
    NSURL() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    bool parse(const std::string& text);
    Ref<NSString> text_, scheme_, user_, password_, host_, rawPath_, query_, fragment_;
    Ref<NSNumber> port_;
};

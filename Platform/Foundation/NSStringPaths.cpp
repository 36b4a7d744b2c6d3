// Strings as file paths: their components, last component and extension.
#include "Platform/Foundation/NSString.h"

#include <string>
#include <string_view>

#include "Platform/Foundation/NSArray.h"

// Splits on '/' and drops empty segments, with "/" entries marking a leading and a trailing slash:
// "/usr//lib/" gives "/", "usr", "lib", "/". An empty string gives an empty array.
Ref<NSArray> NSString::pathComponents() const {
    auto result = NSMutableArray::array();
    if (utf8_.empty()) return result;
    size_t i = 0;
    if (utf8_[0] == '/') {
        result->addObject(ns("/"));
        i = 1;
    }
    while (i < utf8_.size()) {
        size_t end = utf8_.find('/', i);
        if (end == std::string::npos) end = utf8_.size();
        if (end > i) result->addObject(make<NSString>(utf8_.substr(i, end - i)));
        i = end + 1;
    }
    if (utf8_.size() > 1 && utf8_.back() == '/') result->addObject(ns("/"));
    return result;
}

namespace {
// Keeps a lone "/" so the root never becomes empty.
std::string_view withoutTrailingSlashes(std::string_view s) {
    while (s.size() > 1 && s.back() == '/') s.remove_suffix(1);
    return s;
}
}  // namespace

// "/a/b/" gives "b" and "/" gives "/". Text without a slash is returned whole.
Ref<NSString> NSString::lastPathComponent() const {
    std::string_view s = withoutTrailingSlashes(utf8_);
    if (s == "/") return ns("/");
    size_t slash = s.rfind('/');
    return make<NSString>(std::string(slash == std::string_view::npos ? s : s.substr(slash + 1)));
}

Ref<NSString> NSString::pathExtension() const {
    std::string last = lastPathComponent()->utf8_;
    size_t dot = last.rfind('.');
    // A dot at index 0 marks a hidden name such as ".profile", which has no extension; "a.tar.gz"
    // gives "gz".
    if (dot == std::string::npos || dot == 0) return string();
    return make<NSString>(last.substr(dot + 1));
}

// Joins with exactly one slash, dropping the base's trailing slashes and the component's leading
// and trailing ones: "/usr/" and "/lib/" give "/usr/lib", "/" and "a" give "/a", and an empty base
// gives the component alone.
Ref<NSString> NSString::stringByAppendingPathComponent(std::string_view component) const {
    std::string base(withoutTrailingSlashes(utf8_));
    std::string_view part = component;
    while (!part.empty() && part.front() == '/') part.remove_prefix(1);
    if (base.empty()) return make<NSString>(std::string(withoutTrailingSlashes(part)));
    if (base != "/") base += '/';
    base += std::string(withoutTrailingSlashes(part));
    // Needed for an empty component: "/usr" joined with "" would otherwise end as "/usr/".
    if (base.size() > 1 && base.back() == '/') base.pop_back();
    return make<NSString>(std::move(base));
}

Ref<NSString> NSString::stringByAppendingPathComponent(const Ref<NSString>& component) const {
    return stringByAppendingPathComponent(std::string_view(component ? component->utf8_ : std::string()));
}

// "/a/b" gives "/a" and "/a" gives "/". A name without any slash has no parent part.
Ref<NSString> NSString::stringByDeletingLastPathComponent() const {
    std::string_view s = withoutTrailingSlashes(utf8_);
    size_t slash = s.rfind('/');
    if (slash == std::string_view::npos) return string();
    if (slash == 0) return ns("/");
    return make<NSString>(std::string(s.substr(0, slash)));
}

Ref<NSString> NSString::stringByDeletingPathExtension() const {
    std::string_view s = withoutTrailingSlashes(utf8_);
    size_t slash = s.rfind('/');
    size_t dot = s.rfind('.');
    // The text stays unchanged when the last dot lies in a directory or starts the last component:
    // "/a.b/c" and "/dir/.hidden" stay as they are, while "/dir/file.txt" gives "/dir/file".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot <= slash + 1) || dot == 0) {
        return make<NSString>(std::string(s));
    }
    return make<NSString>(std::string(s.substr(0, dot)));
}

Ref<NSString> NSString::stringByAppendingPathExtension(const Ref<NSString>& extension) const {
    std::string base(withoutTrailingSlashes(utf8_));
    return make<NSString>(base + "." + (extension ? extension->utf8_ : std::string()));
}

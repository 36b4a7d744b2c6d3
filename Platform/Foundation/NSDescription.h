#pragma once
// The old-style property-list text of collections and their elements (NSArray, NSDictionary and NSSet
// write their descriptions through it), and the bounded description of a value for a log line.
//
// A value from outside (a parsed answer, a payload, a setting the server merged) may be large and nested
// deep, and the plain description indents each level by four spaces: a 400 KB answer 500 levels deep
// makes a text of gigabytes. NSLogDescription writes such a value within a bound of length and depth as it
// goes, so the text never grows past the bound, whatever the value.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Foundation/NSObject.h"

// The longest description of a value that NSLogDescription writes, in bytes of UTF-8 before the "..."
// that marks a cut text.
inline constexpr size_t NSLogDescriptionMaximumLength = 8192;
// How deep NSLogDescription writes nested collections: deeper ones are written "(...)" or "{...}".
inline constexpr int NSLogDescriptionMaximumDepth = 16;

// The description of the value for a log line, bounded while it is built: at most
// NSLogDescriptionMaximumLength bytes (cut at the start of a character and ended with "...") and
// collections written NSLogDescriptionMaximumDepth levels deep. "(null)" for nil; text is itself, as
// "%@" writes it.
Ref<NSString> NSLogDescription(const Id& value);
// The same with bounds of one's own.
Ref<NSString> NSBoundedDescription(const Id& value, size_t maximumLength, int maximumDepth);

namespace NSDescription {

// The text that a description is written into. A bounded text takes at most its maximum length in bytes
// (the last character that fits is kept whole) and then nothing more; collections nested past its
// maximum depth are written without their elements.
class Text {
public:
    Text() = default;
    Text(size_t maximumLength, int maximumDepth) : maximumLength_(maximumLength), maximumDepth_(maximumDepth) {}

    void append(std::string_view text);
    void append(char c) { append(std::string_view(&c, 1)); }
    void appendIndent(int level);
    // No more text is taken: writers stop walking their elements.
    bool isFull() const { return full_; }
    // Whether a collection at this level of nesting is written without its elements.
    bool isTooDeep(int level) const { return level > maximumDepth_; }
    // The bytes that may still be appended.
    size_t room() const { return maximumLength_ - text_.size(); }
    // The text written, ended with "..." when it was cut.
    std::string take();

private:
    std::string text_;
    size_t maximumLength_ = SIZE_MAX;
    int maximumDepth_ = INT_MAX;
    bool full_ = false;
};

// Appends the description of an element of a collection at the given nesting level: collections
// indent themselves, other objects are quoted where the old-style property-list text needs it.
void appendElement(Text& out, const Id& element, int level, bool indentFirstLine);
void appendQuotedIfNeeded(Text& out, std::string_view text);

}  // namespace NSDescription

#pragma once
// The text that descriptions are written into, the old-style property-list text of collections and their
// elements, and the bounds of a description in a log line or a formatted text.
//
// A value from outside (a parsed answer, a payload, a setting the server merged) may be large and nested
// deep, and the plain description indents each level by four spaces: a 400 KB answer 500 levels deep
// makes a text of gigabytes. So every object writes its description into an NSDescription::Text
// (NSObject::appendDescription), and the text stops taking bytes at its bound: the formatting engine
// (stringWithFormat's and NSLog's "%@") and NSLogDescription write each value within
// NSLogDescriptionMaximumLength and NSLogDescriptionMaximumDepth as they go, so the text never grows past
// the bound, whatever the value and wherever it is formatted. description() alone is not bounded.
//
// A description is for people to read. What the program keeps, sends or looks up (files, request bodies,
// query strings, keys, names) is made by a serializer or from the text value itself, never from a
// description.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Foundation/NSObject.h"

// The longest description of one value that "%@" and NSLogDescription write, in bytes of UTF-8 before
// the "..." that marks a cut text. Text given to "%@" is cut so too.
inline constexpr size_t NSLogDescriptionMaximumLength = 8192;
// How deep "%@" and NSLogDescription write nested collections: deeper ones are written "(...)" or "{...}".
inline constexpr int NSLogDescriptionMaximumDepth = 16;
// The longest line that NSLog and the log component write, in bytes before the "..." that marks a cut
// line: room for a few descriptions at their bound.
inline constexpr size_t NSLogLineMaximumLength = 4 * NSLogDescriptionMaximumLength;

// The description of the value for a log line, bounded while it is built: at most
// NSLogDescriptionMaximumLength bytes (cut at the start of a character and ended with "...") and
// collections written NSLogDescriptionMaximumDepth levels deep. "(null)" for nil; text is itself, as
// "%@" writes it.
Ref<NSString> NSLogDescription(const Id& value);
// The same with bounds of one's own.
Ref<NSString> NSBoundedDescription(const Id& value, size_t maximumLength, int maximumDepth);
// The whole text of a value where it becomes part of what the program keeps, sends or looks up (a name,
// a key path, a URL, a query): a string is itself, any other value its description ("(null)" for nil),
// never cut. A log line takes NSLogDescription instead.
Ref<NSString> NSTextOfValue(const Id& value);

namespace NSDescription {

// The text that a description is written into. A bounded text takes at most its maximum length in bytes
// (the last character that fits is kept whole) and then nothing more; collections nested past its
// maximum depth are written without their elements.
class Text {
public:
    Text() = default;
    Text(size_t maximumLength, int maximumDepth) : limit_(maximumLength), maximumDepth_(maximumDepth) {}

    void append(std::string_view text);
    void append(char c) { append(std::string_view(&c, 1)); }
    void appendIndent(int level);
    // No more text is taken: writers stop walking their elements.
    bool isFull() const { return full_; }
    // Whether a collection at this level of nesting is written without its elements.
    bool isTooDeep(int level) const { return level > maximumDepth_; }
    // The bytes that may still be appended.
    size_t room() const { return limit_ - text_.size(); }
    // The text written so far, without the mark of a cut.
    std::string_view text() const { return text_; }
    // The text written, ended with "..." when it was cut.
    std::string take();

    // A text for a part written on its own before it is put in (to be quoted): it takes one byte more
    // than the room left here, so that a part that does not fit shows it, and as many levels as are left
    // below the level.
    Text part(int level) const;

    // While it lives, what is written into the text is bounded to this length and depth as well (levels
    // counted from where it starts). A part that it cuts is ended with "..." and the text goes on after.
    class Bound {
    public:
        Bound(Text& text, size_t maximumLength, int maximumDepth);
        ~Bound();
        Bound(const Bound&) = delete;
        Bound& operator=(const Bound&) = delete;

    private:
        Text& text_;
        size_t limit_;
        int maximumDepth_;
        bool wasFull_;
    };

private:
    std::string text_;
    size_t limit_ = SIZE_MAX;  // the size that the text may reach
    int maximumDepth_ = INT_MAX;
    bool full_ = false;
};

// Writes the object's description ("(null)" for nil), as "%@" does: collections from level 0, text
// as it is.
void appendObject(Text& out, const NSObject* object);
// Appends the description of an element of a collection at the given nesting level: collections
// indent themselves, other objects are quoted where the old-style property-list text needs it.
void appendElement(Text& out, const NSObject* element, int level, bool indentFirstLine);
void appendQuotedIfNeeded(Text& out, std::string_view text);
// The whole description that the object writes (description() of the classes that write theirs piece by
// piece).
Ref<NSString> describe(const NSObject& object);

}  // namespace NSDescription

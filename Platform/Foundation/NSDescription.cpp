// The text that descriptions are written into, the old-style property-list text of arrays, dictionaries
// and their elements, and the bounded description of a value.
#include "Platform/Foundation/NSDescription.h"

#include <algorithm>
#include <cctype>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

namespace NSDescription {

void Text::append(std::string_view text) {
    if (full_) return;
    if (text.size() <= room()) {
        text_.append(text);
        return;
    }
    // Only whole characters: the cut goes back to the start of the one that does not fit.
    size_t keep = room();
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    text_.append(text.substr(0, keep));
    full_ = true;
}

void Text::appendIndent(int level) {
    if (level <= 0 || full_) return;
    size_t width = static_cast<size_t>(level) * 4;
    if (width > room()) {
        full_ = true;
        return;
    }
    text_.append(width, ' ');
}

std::string Text::take() {
    if (full_) text_ += "...";
    full_ = false;
    return std::move(text_);
}

Text Text::part(int level) const {
    Text part(limit_ == SIZE_MAX ? SIZE_MAX : room() + 1, maximumDepth_ == INT_MAX ? INT_MAX : maximumDepth_ - level);
    part.full_ = full_;
    return part;
}

Text::Bound::Bound(Text& text, size_t maximumLength, int maximumDepth)
    : text_(text), limit_(text.limit_), maximumDepth_(text.maximumDepth_), wasFull_(text.full_) {
    if (maximumLength < text.room()) text.limit_ = text.text_.size() + maximumLength;
    if (maximumDepth < text.maximumDepth_) text.maximumDepth_ = maximumDepth;
}

Text::Bound::~Bound() {
    bool cutHere = !wasFull_ && text_.full_ && text_.limit_ < limit_;
    text_.limit_ = limit_;
    text_.maximumDepth_ = maximumDepth_;
    if (!cutHere) return;
    // The part ends with the mark of its cut, and the text goes on when the mark leaves it room.
    static constexpr std::string_view kCut = "...";
    text_.full_ = text_.room() <= kCut.size();
    if (!text_.full_) text_.text_.append(kCut);
}

namespace {

bool isPlain(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.' || c == '/' || c == ':' ||
           c == '-' || c == '+';
}

}  // namespace

void appendQuotedIfNeeded(Text& out, std::string_view text) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), isPlain)) return out.append(text);
    out.append('"');
    // Runs of characters that need no escape go in one append each.
    size_t run = 0;
    for (size_t i = 0; i < text.size() && !out.isFull(); ++i) {
        const char* escape = nullptr;
        switch (text[i]) {
            case '"': escape = "\\\""; break;
            case '\\': escape = "\\\\"; break;
            case '\n': escape = "\\n"; break;
            case '\t': escape = "\\t"; break;
            case '\r': escape = "\\r"; break;
            default: continue;
        }
        out.append(text.substr(run, i - run));
        out.append(escape);
        run = i + 1;
    }
    if (run < text.size()) out.append(text.substr(run));
    out.append('"');
}

void appendObject(Text& out, const NSObject* object) {
    if (!object) return out.append("(null)");
    object->appendDescription(out, 0);
}

void appendElement(Text& out, const NSObject* element, int level, bool indentFirstLine) {
    if (out.isFull()) return;
    if (indentFirstLine) out.appendIndent(level);
    if (!element) return out.append("(null)");
    auto* array = dynamic_cast<const NSArray*>(element);
    auto* dictionary = array ? nullptr : dynamic_cast<const NSDictionary*>(element);
    auto* set = array || dictionary ? nullptr : dynamic_cast<const NSSet*>(element);
    if (array || dictionary || set) {
        if (out.isTooDeep(level)) return out.append(array ? "(...)" : dictionary ? "{...}" : "{(...)}");
        return element->appendDescription(out, level);
    }
    // Text and numbers go in as they are; any other description is written on its own first, within the
    // room left, to be quoted.
    if (auto* string = dynamic_cast<const NSString*>(element)) return appendQuotedIfNeeded(out, string->utf8());
    if (dynamic_cast<const NSNumber*>(element)) return element->appendDescription(out, 0);
    Text part = out.part(level);
    element->appendDescription(part, 0);
    appendQuotedIfNeeded(out, part.text());
}

Ref<NSString> describe(const NSObject& object) {
    Text out;
    object.appendDescription(out, 0);
    return NSString::fromUTF8(out.take());
}

}  // namespace NSDescription

void NSObject::appendDescription(NSDescription::Text& out, int) const { out.append(description()->utf8()); }

Ref<NSString> NSBoundedDescription(const Id& value, size_t maximumLength, int maximumDepth) {
    NSDescription::Text out(maximumLength, maximumDepth);
    NSDescription::appendObject(out, value.get());
    return NSString::fromUTF8(out.take());
}

Ref<NSString> NSLogDescription(const Id& value) {
    return NSBoundedDescription(value, NSLogDescriptionMaximumLength, NSLogDescriptionMaximumDepth);
}

Ref<NSString> NSTextOfValue(const Id& value) {
    if (!value) return NSString::fromUTF8("(null)");
    return value->description();
}

// ---------------------------------------------------------------------------------------------------
// The texts of the values that outside input fills: text as it is, data from as many of its first bytes
// as fit.

void NSString::appendDescription(NSDescription::Text& out, int) const { out.append(utf8_); }

void NSData::appendDescription(NSDescription::Text& out, int) const {
    static const char hex[] = "0123456789abcdef";
    out.append('<');
    // Written a few bytes at a time, so that a cut text has formatted only what it shows.
    char chunk[288];
    size_t used = 0;
    for (size_t i = 0; i < bytes_.size() && !out.isFull(); ++i) {
        if (i && i % 4 == 0) chunk[used++] = ' ';
        chunk[used++] = hex[bytes_[i] >> 4];
        chunk[used++] = hex[bytes_[i] & 15];
        if (used + 3 > sizeof chunk) {
            out.append(std::string_view(chunk, used));
            used = 0;
        }
    }
    out.append(std::string_view(chunk, used));
    out.append('>');
}

// ---------------------------------------------------------------------------------------------------
// The collections' texts

void NSArray::appendDescription(NSDescription::Text& out, int level) const {
    out.append("(\n");
    for (size_t i = 0; i < objects_.size() && !out.isFull(); ++i) {
        NSDescription::appendElement(out, objects_[i].get(), level + 1, true);
        if (i + 1 < objects_.size()) out.append(',');
        out.append('\n');
    }
    out.appendIndent(level);
    out.append(')');
}

Ref<NSString> NSArray::description() const { return NSDescription::describe(*this); }

void NSDictionary::appendDescription(NSDescription::Text& out, int level) const {
    std::vector<const Entry*> ordered;
    ordered.reserve(entries_.size());
    bool allStrings = true;
    for (const Entry& e : entries_) {
        ordered.push_back(&e);
        allStrings = allStrings && e.first->stringStorage();
    }
    if (allStrings) {
        std::stable_sort(ordered.begin(), ordered.end(), [](const Entry* a, const Entry* b) {
            return *a->first->stringStorage() < *b->first->stringStorage();
        });
    }
    out.append("{\n");
    for (const Entry* e : ordered) {
        if (out.isFull()) break;
        out.appendIndent(level + 1);
        NSDescription::appendElement(out, e->first.get(), 0, false);
        out.append(" = ");
        bool collection = e->second->isKindOf<NSArray>() || e->second->isKindOf<NSDictionary>() ||
                          e->second->isKindOf<NSSet>();
        NSDescription::appendElement(out, e->second.get(), level + 1, collection);
        out.append(";\n");
    }
    out.appendIndent(level);
    out.append('}');
}

Ref<NSString> NSDictionary::description() const { return NSDescription::describe(*this); }

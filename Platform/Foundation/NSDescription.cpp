// The old-style property-list text of arrays, dictionaries and their elements, and its bounded form.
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

namespace {

bool isPlain(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.' || c == '/' || c == ':' ||
           c == '-' || c == '+';
}

// Text that need not be copied whole to be described: a string is itself, data is described from as many
// of its first bytes as the room left can show (two digits a byte, a space every four).
void appendLeaf(Text& out, const Id& element, bool quoted) {
    if (!element) return out.append("(null)");
    std::string described;
    std::string_view text;
    if (auto* string = dynamic_cast<const NSString*>(element.get())) {
        text = string->utf8();
    } else if (auto* data = dynamic_cast<const NSData*>(element.get()); data && data->length() > out.room() / 2) {
        described = data->subdataWithRange(NSMakeRange(0, out.room() / 2 + 1))->description()->utf8();
        text = described;
    } else {
        described = element->description()->utf8();
        text = described;
    }
    if (quoted && !dynamic_cast<const NSNumber*>(element.get())) return appendQuotedIfNeeded(out, text);
    out.append(text);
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

void appendElement(Text& out, const Id& element, int level, bool indentFirstLine) {
    if (out.isFull()) return;
    if (indentFirstLine) out.appendIndent(level);
    auto* array = dynamic_cast<const NSArray*>(element.get());
    auto* dictionary = array ? nullptr : dynamic_cast<const NSDictionary*>(element.get());
    auto* set = array || dictionary ? nullptr : dynamic_cast<const NSSet*>(element.get());
    if (!array && !dictionary && !set) return appendLeaf(out, element, true);
    if (out.isTooDeep(level)) return out.append(array ? "(...)" : dictionary ? "{...}" : "{(...)}");
    if (array) return array->appendDescription(out, level);
    if (dictionary) return dictionary->appendDescription(out, level);
    set->appendDescription(out, level);
}

}  // namespace NSDescription

Ref<NSString> NSBoundedDescription(const Id& value, size_t maximumLength, int maximumDepth) {
    NSDescription::Text out(maximumLength, maximumDepth);
    if (value && (value->isKindOf<NSArray>() || value->isKindOf<NSDictionary>() || value->isKindOf<NSSet>())) {
        NSDescription::appendElement(out, value, 0, false);
    } else {
        // As "%@" writes it: text unquoted.
        NSDescription::appendLeaf(out, value, false);
    }
    return NSString::fromUTF8(out.take());
}

Ref<NSString> NSLogDescription(const Id& value) {
    return NSBoundedDescription(value, NSLogDescriptionMaximumLength, NSLogDescriptionMaximumDepth);
}

// ---------------------------------------------------------------------------------------------------
// The collections' texts

void NSArray::appendDescription(NSDescription::Text& out, int level) const {
    out.append("(\n");
    for (size_t i = 0; i < objects_.size() && !out.isFull(); ++i) {
        NSDescription::appendElement(out, objects_[i], level + 1, true);
        if (i + 1 < objects_.size()) out.append(',');
        out.append('\n');
    }
    out.appendIndent(level);
    out.append(')');
}

Ref<NSString> NSArray::description() const {
    NSDescription::Text out;
    appendDescription(out, 0);
    return NSString::fromUTF8(out.take());
}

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
        NSDescription::appendElement(out, e->first, 0, false);
        out.append(" = ");
        bool collection = e->second->isKindOf<NSArray>() || e->second->isKindOf<NSDictionary>() ||
                          e->second->isKindOf<NSSet>();
        NSDescription::appendElement(out, e->second, level + 1, collection);
        out.append(";\n");
    }
    out.appendIndent(level);
    out.append('}');
}

Ref<NSString> NSDictionary::description() const {
    NSDescription::Text out;
    appendDescription(out, 0);
    return NSString::fromUTF8(out.take());
}

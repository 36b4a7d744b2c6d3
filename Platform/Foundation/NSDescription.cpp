// The old-style property-list text of arrays, dictionaries and their elements.
#include <algorithm>
#include <cctype>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

namespace NSDescription {

void appendIndent(std::string& out, int level) { out.append(static_cast<size_t>(level) * 4, ' '); }

void appendQuotedIfNeeded(std::string& out, const std::string& text) {
    bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.' || c == '/' ||
               c == ':' || c == '-' || c == '+';
    });
    if (plain) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    out += '"';
}

void appendElement(std::string& out, const Id& element, int level, bool indentFirstLine) {
    if (auto* array = dynamic_cast<const NSArray*>(element.get())) {
        if (indentFirstLine) appendIndent(out, level);
        array->appendDescription(out, level);
    } else if (auto* dictionary = dynamic_cast<const NSDictionary*>(element.get())) {
        if (indentFirstLine) appendIndent(out, level);
        dictionary->appendDescription(out, level);
    } else if (auto* set = dynamic_cast<const NSSet*>(element.get())) {
        if (indentFirstLine) appendIndent(out, level);
        set->appendDescription(out, level);
    } else {
        if (indentFirstLine) appendIndent(out, level);
        if (!element) {
            out += "(null)";
        } else if (dynamic_cast<const NSNumber*>(element.get())) {
            out += element->description()->utf8();
        } else {
            appendQuotedIfNeeded(out, element->description()->utf8());
        }
    }
}

}  // namespace NSDescription

// ---------------------------------------------------------------------------------------------------
// The collections' texts

void NSArray::appendDescription(std::string& out, int level) const {
    out += "(\n";
    for (size_t i = 0; i < objects_.size(); ++i) {
        NSDescription::appendElement(out, objects_[i], level + 1, true);
        if (i + 1 < objects_.size()) out += ',';
        out += '\n';
    }
    NSDescription::appendIndent(out, level);
    out += ')';
}

Ref<NSString> NSArray::description() const {
    std::string out;
    appendDescription(out, 0);
    return NSString::fromUTF8(std::move(out));
}

void NSDictionary::appendDescription(std::string& out, int level) const {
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
    out += "{\n";
    for (const Entry* e : ordered) {
        NSDescription::appendIndent(out, level + 1);
        NSDescription::appendElement(out, e->first, 0, false);
        out += " = ";
        bool collection = e->second->isKindOf<NSArray>() || e->second->isKindOf<NSDictionary>() ||
                          e->second->isKindOf<NSSet>();
        NSDescription::appendElement(out, e->second, level + 1, collection);
        out += ";\n";
    }
    NSDescription::appendIndent(out, level);
    out += '}';
}

Ref<NSString> NSDictionary::description() const {
    std::string out;
    appendDescription(out, 0);
    return NSString::fromUTF8(std::move(out));
}

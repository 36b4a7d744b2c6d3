#include "Platform/Foundation/NSArray.h"

#include <algorithm>

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSArray)
K_DEFINE_CLASS(NSMutableArray)

namespace {
void requireObject(const Id& object, const char* method) {
    if (!object) {
        throw NSException(NSInvalidArgumentException,
                          std::string("*** -[__NSArrayM ") + method + "]: object cannot be nil");
    }
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Descriptions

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
// NSArray

Ref<NSArray> NSArray::array() { return make<NSArray>(); }

Ref<NSArray> NSArray::arrayWithObject(const Id& object) { return arrayWithObjects({object}); }

Ref<NSArray> NSArray::arrayWithObjects(std::initializer_list<Id> objects) {
    return arrayWithVector(std::vector<Id>(objects));
}

Ref<NSArray> NSArray::arrayWithVector(std::vector<Id> objects) {
    for (const Id& o : objects) requireObject(o, "initWithObjects:count:");
    auto a = make<NSArray>();
    a->objects_ = std::move(objects);
    return a;
}

Ref<NSArray> NSArray::arrayWithArray(const Ref<NSArray>& other) {
    auto a = make<NSArray>();
    if (other) a->objects_ = other->objects_;
    return a;
}

Ref<NSArray> NSArray::arrayWithContentsOfFile(const Ref<NSString>& path) {
    return as<NSArray>(NSPropertyListSerialization::propertyListWithContentsOfFile(path));
}

void NSArray::checkIndex(NSUInteger index, NSUInteger limit, const char* method) const {
    if (index >= limit) {
        throw NSException(NSRangeException,
                          NSString::stringWithFormat("*** -[NSArray %s]: index %lu beyond bounds [0 .. %ld]", method,
                                                     index, static_cast<long>(objects_.size()) - 1)
                              ->utf8());
    }
}

const Id& NSArray::objectAtIndex(NSUInteger index) const {
    checkIndex(index, objects_.size(), "objectAtIndex:");
    return objects_[index];
}

NSUInteger NSArray::indexOfObject(const Id& object) const {
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i]->isEqual(object)) return i;
    }
    return NSUInteger(NSNotFound);
}

NSUInteger NSArray::indexOfObjectIdenticalTo(const Id& object) const {
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (objects_[i] == object) return i;
    }
    return NSUInteger(NSNotFound);
}

Ref<NSString> NSArray::componentsJoinedByString(std::string_view separator) const {
    std::string out;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (i) out += separator;
        out += objects_[i]->description()->utf8();
    }
    return NSString::fromUTF8(std::move(out));
}

Ref<NSString> NSArray::componentsJoinedByString(const Ref<NSString>& separator) const {
    return componentsJoinedByString(separator ? std::string_view(separator->utf8()) : std::string_view());
}

Ref<NSArray> NSArray::arrayByAddingObject(const Id& object) const {
    requireObject(object, "arrayByAddingObject:");
    auto a = make<NSArray>();
    a->objects_ = objects_;
    a->objects_.push_back(object);
    return a;
}

Ref<NSArray> NSArray::arrayByAddingObjectsFromArray(const Ref<NSArray>& other) const {
    auto a = make<NSArray>();
    a->objects_ = objects_;
    if (other) a->objects_.insert(a->objects_.end(), other->objects_.begin(), other->objects_.end());
    return a;
}

Ref<NSArray> NSArray::subarrayWithRange(NSRange range) const {
    if (range.location > objects_.size() || range.length > objects_.size() - range.location) {
        throw NSException(NSRangeException, "*** -[NSArray subarrayWithRange:]: range out of bounds");
    }
    auto a = make<NSArray>();
    a->objects_.assign(objects_.begin() + range.location, objects_.begin() + NSMaxRange(range));
    return a;
}

Ref<NSArray> NSArray::reversedArray() const {
    auto a = make<NSArray>();
    a->objects_.assign(objects_.rbegin(), objects_.rend());
    return a;
}

namespace {
// The one stable sort of both array kinds (one copy of the sorting code in the program).
void sortObjects(std::vector<Id>& objects, const NSComparator& comparator) {
    std::stable_sort(objects.begin(), objects.end(),
                     [&](const Id& x, const Id& y) { return comparator(x, y) == NSOrderedAscending; });
}
}  // namespace

Ref<NSArray> NSArray::sortedArrayUsingComparator(const NSComparator& comparator) const {
    auto a = make<NSArray>();
    a->objects_ = objects_;
    sortObjects(a->objects_, comparator);
    return a;
}

bool NSArray::isEqualToArray(const Ref<NSArray>& other) const { return other && isEqualToObject(*other); }

bool NSArray::isEqualToObject(const NSObject& other) const {
    auto* array = dynamic_cast<const NSArray*>(&other);
    if (!array || array->objects_.size() != objects_.size()) return false;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]->isEqual(array->objects_[i])) return false;
    }
    return true;
}

bool NSArray::writeToFile(const Ref<NSString>& path, bool atomically) const {
    return NSPropertyListSerialization::writePropertyListToFile(self(), path, NSPropertyListXMLFormat_v1_0,
                                                                atomically);
}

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

Id NSArray::copy() const { return self(); }

Id NSArray::mutableCopy() const { return NSMutableArray::arrayWithArray(self<NSArray>()); }

// ---------------------------------------------------------------------------------------------------
// NSMutableArray

Ref<NSMutableArray> NSMutableArray::array() { return make<NSMutableArray>(); }

Ref<NSMutableArray> NSMutableArray::arrayWithCapacity(NSUInteger capacity) {
    auto a = make<NSMutableArray>();
    a->objects_.reserve(capacity);
    return a;
}

Ref<NSMutableArray> NSMutableArray::arrayWithObjects(std::initializer_list<Id> objects) {
    auto a = make<NSMutableArray>();
    for (const Id& o : objects) a->addObject(o);
    return a;
}

Ref<NSMutableArray> NSMutableArray::arrayWithArray(const Ref<NSArray>& other) {
    auto a = make<NSMutableArray>();
    if (other) a->objects_ = other->objects();
    return a;
}

void NSMutableArray::addObject(const Id& object) {
    requireObject(object, "addObject:");
    objects_.push_back(object);
}

void NSMutableArray::addObjectsFromArray(const Ref<NSArray>& other) {
    if (other) objects_.insert(objects_.end(), other->begin(), other->end());
}

void NSMutableArray::insertObjectAtIndex(const Id& object, NSUInteger index) {
    requireObject(object, "insertObject:atIndex:");
    checkIndex(index, objects_.size() + 1, "insertObject:atIndex:");
    objects_.insert(objects_.begin() + index, object);
}

void NSMutableArray::removeObjectAtIndex(NSUInteger index) {
    checkIndex(index, objects_.size(), "removeObjectAtIndex:");
    objects_.erase(objects_.begin() + index);
}

void NSMutableArray::removeObject(const Id& object) {
    std::erase_if(objects_, [&](const Id& o) { return o->isEqual(object); });
}

void NSMutableArray::removeObjectIdenticalTo(const Id& object) {
    std::erase_if(objects_, [&](const Id& o) { return o == object; });
}

void NSMutableArray::removeObjectsInArray(const Ref<NSArray>& other) {
    if (!other) return;
    std::erase_if(objects_, [&](const Id& o) { return other->containsObject(o); });
}

void NSMutableArray::removeObjectsInRange(NSRange range) {
    if (range.location > objects_.size() || range.length > objects_.size() - range.location) {
        throw NSException(NSRangeException, "*** -[NSMutableArray removeObjectsInRange:]: range out of bounds");
    }
    objects_.erase(objects_.begin() + range.location, objects_.begin() + NSMaxRange(range));
}

void NSMutableArray::removeLastObject() {
    if (objects_.empty()) {
        throw NSException(NSRangeException, "*** -[NSMutableArray removeLastObject]: empty array");
    }
    objects_.pop_back();
}

void NSMutableArray::replaceObjectAtIndexWithObject(NSUInteger index, const Id& object) {
    requireObject(object, "replaceObjectAtIndex:withObject:");
    checkIndex(index, objects_.size(), "replaceObjectAtIndex:withObject:");
    objects_[index] = object;
}

void NSMutableArray::exchangeObjectAtIndexWithObjectAtIndex(NSUInteger first, NSUInteger second) {
    checkIndex(first, objects_.size(), "exchangeObjectAtIndex:withObjectAtIndex:");
    checkIndex(second, objects_.size(), "exchangeObjectAtIndex:withObjectAtIndex:");
    std::swap(objects_[first], objects_[second]);
}

void NSMutableArray::setArray(const Ref<NSArray>& other) {
    if (other.get() == this) return;
    objects_ = other ? other->objects() : std::vector<Id>();
}

void NSMutableArray::sortUsingComparator(const NSComparator& comparator) { sortObjects(objects_, comparator); }

Id NSMutableArray::copy() const { return NSArray::arrayWithArray(self<NSArray>()); }

NSComparisonResult NSCompareObjects(const Id& first, const Id& second) {
    if (auto text = as<NSString>(first)) return text->compare(as<NSString>(second));
    if (auto number = as<NSNumber>(first)) return number->compare(as<NSNumber>(second));
    if (auto date = as<NSDate>(first)) {
        auto other = as<NSDate>(second);
        if (other) return date->compare(other);
    }
    throw NSException(NSInvalidArgumentException,
                      std::string("-[") + (first ? first->getClass()->name() : "nil") +
                          " compare:]: unrecognized selector sent to instance");
}

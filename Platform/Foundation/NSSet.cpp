/*
 * Implements NSSet as a vector of objects in insertion order plus an index that maps each object,
 * looked up by its pointer, to its position in that vector. The index answers membership, and the
 * vector gives enumeration order, allObjects and the description. insert is the one path that adds
 * objects and keeps both structures in step. NSMutableSet's removals re-derive the positions that
 * shift.
 */
#include "Platform/Foundation/NSSet.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSException.h"

K_DEFINE_CLASS(NSSet)
K_DEFINE_CLASS(NSMutableSet)

Ref<NSSet> NSSet::set() { return make<NSSet>(); }

Ref<NSSet> NSSet::setWithObjects(std::initializer_list<Id> objects) {
    auto s = make<NSSet>();
    for (const Id& o : objects) s->insert(o);
    return s;
}

Ref<NSSet> NSSet::setWithArray(const Ref<NSArray>& array) {
    auto s = make<NSSet>();
    if (array) {
        for (const Id& o : *array) s->insert(o);
    }
    return s;
}

Ref<NSSet> NSSet::setWithSet(const Ref<NSSet>& other) {
    auto s = make<NSSet>();
    if (other) {
        for (const Id& o : *other) s->insert(o);
    }
    return s;
}

void NSSet::insert(const Id& object) {
    // A nil object throws, with the addObject: message, even when it comes from a factory.
    if (!object) throw NSException(NSInvalidArgumentException, "*** -[NSSet addObject:]: object cannot be nil");
    // An object the index already holds is dropped, so the first one inserted stays at its
    // original position.
    if (index_.contains(object.get())) return;
    objects_.push_back(object);
    index_.emplace(object.get(), objects_.size() - 1);
}

Id NSSet::member(const Id& object) const {
    if (!object) return nullptr;
    auto it = index_.find(object.get());
    // Returns the object stored in the set rather than the argument.
    return it == index_.end() ? nullptr : objects_[it->second];
}

Ref<NSArray> NSSet::allObjects() const { return NSArray::arrayWithVector(objects_); }

bool NSSet::isSubsetOfSet(const Ref<NSSet>& other) const {
    // A nil set counts as empty, so only an empty set is a subset of it.
    if (!other) return objects_.empty();
    for (const Id& o : objects_) {
        if (!other->containsObject(o)) return false;
    }
    return true;
}

bool NSSet::intersectsSet(const Ref<NSSet>& other) const {
    if (!other) return false;
    for (const Id& o : objects_) {
        if (other->containsObject(o)) return true;
    }
    return false;
}

bool NSSet::isEqualToObject(const NSObject& other) const {
    auto* set = dynamic_cast<const NSSet*>(&other);
    // Both sets hold distinct objects, so equal counts plus containment in one direction are
    // enough for equality.
    if (!set || set->objects_.size() != objects_.size()) return false;
    for (const Id& o : objects_) {
        if (!set->containsObject(o)) return false;
    }
    return true;
}

void NSSet::appendDescription(NSDescription::Text& out, int level) const {
    out.append("{(\n");
    // Stops early once the output is full; every element but the last is followed by a comma.
    for (size_t i = 0; i < objects_.size() && !out.isFull(); ++i) {
        NSDescription::appendElement(out, objects_[i].get(), level + 1, true);
        if (i + 1 < objects_.size()) out.append(',');
        out.append('\n');
    }
    out.appendIndent(level);
    out.append(")}");
}

Ref<NSString> NSSet::description() const { return NSDescription::describe(*this); }

// The set cannot change, so a copy shares this object; NSMutableSet overrides this to make a real
// copy.
Id NSSet::copy() const { return self(); }

Id NSSet::mutableCopy() const { return NSMutableSet::setWithSet(self<NSSet>()); }

Ref<NSMutableSet> NSMutableSet::set() { return make<NSMutableSet>(); }

Ref<NSMutableSet> NSMutableSet::setWithArray(const Ref<NSArray>& array) {
    auto s = make<NSMutableSet>();
    s->addObjectsFromArray(array);
    return s;
}

Ref<NSMutableSet> NSMutableSet::setWithSet(const Ref<NSSet>& other) {
    auto s = make<NSMutableSet>();
    s->unionSet(other);
    return s;
}

void NSMutableSet::addObject(const Id& object) { insert(object); }

void NSMutableSet::addObjectsFromArray(const Ref<NSArray>& array) {
    if (!array) return;
    for (const Id& o : *array) insert(o);
}

// Erasing shifts every later object down one place, so their index entries are rewritten; removing
// b from [a, b, c] moves c to position 1.
void NSMutableSet::removeObject(const Id& object) {
    if (!object) return;
    auto it = index_.find(object.get());
    if (it == index_.end()) return;
    size_t position = it->second;
    index_.erase(it);
    objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(position));
    for (size_t i = position; i < objects_.size(); ++i) index_[objects_[i].get()] = i;
}

void NSMutableSet::removeAllObjects() {
    objects_.clear();
    index_.clear();
}

void NSMutableSet::unionSet(const Ref<NSSet>& other) {
    // A union with itself would add nothing, so it returns at once.
    if (!other || other.get() == this) return;
    for (const Id& o : *other) insert(o);
}

void NSMutableSet::minusSet(const Ref<NSSet>& other) {
    if (!other) return;
    // Rebuilding from the objects that are kept preserves their order and recomputes every
    // position from zero; passing this set itself empties it.
    std::vector<Id> keep;
    for (const Id& o : objects_) {
        if (!other->containsObject(o)) keep.push_back(o);
    }
    removeAllObjects();
    for (const Id& o : keep) insert(o);
}

// A nil set empties the receiver.
void NSMutableSet::intersectSet(const Ref<NSSet>& other) {
    std::vector<Id> keep;
    for (const Id& o : objects_) {
        if (other && other->containsObject(o)) keep.push_back(o);
    }
    removeAllObjects();
    for (const Id& o : keep) insert(o);
}

Id NSMutableSet::copy() const { return NSSet::setWithSet(self<NSSet>()); }

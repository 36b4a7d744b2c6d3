#include "Kestrel/Misc/KSoftwareVersionString.h"

#include <vector>

#include "Platform/Foundation/NSArray.h"

K_DEFINE_CLASS(KSoftwareVersionString)

namespace {
std::vector<int> components(const Ref<NSString>& string) {
    std::vector<int> values;
    Ref<NSArray> pieces = string->componentsSeparatedByString(".");
    for (const Id& piece : *pieces) values.push_back(as<NSString>(piece)->intValue());
    return values;
}
}  // namespace

Ref<KSoftwareVersionString> KSoftwareVersionString::versionStringWithString(const Ref<NSString>& string) {
    auto version = make<KSoftwareVersionString>();
    version->initWithString(string);
    return version;
}

void KSoftwareVersionString::initWithString(const Ref<NSString>& string) { string_ = string ? string : ns(""); }

int KSoftwareVersionString::compare(const Ref<KSoftwareVersionString>& other) const {
    std::vector<int> mine = components(string_);
    std::vector<int> theirs = components(other ? other->string_ : ns(""));
    size_t count = std::max(mine.size(), theirs.size());
    mine.resize(count, 0);
    theirs.resize(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (mine[i] != theirs[i]) return mine[i] < theirs[i] ? -1 : 1;
    }
    return 0;
}

Ref<KSoftwareVersionString> KSoftwareVersionString::lessVersionString(const Ref<KSoftwareVersionString>& other) const {
    return isGreaterThanVersionString(other) ? other : self<KSoftwareVersionString>();
}

Ref<KSoftwareVersionString> KSoftwareVersionString::greaterVersionString(
    const Ref<KSoftwareVersionString>& other) const {
    return isLessThanVersionString(other) ? other : self<KSoftwareVersionString>();
}

Ref<NSString> KSoftwareVersionString::description() const {
    return NSString::stringWithFormat("%@ [%@]", NSObject::description(), string_);
}

NSUInteger KSoftwareVersionString::hash() const {
    std::vector<int> values = components(string_);
    while (!values.empty() && values.back() == 0) values.pop_back();
    NSUInteger h = values.size();
    for (int v : values) h = h * 31 + static_cast<NSUInteger>(v);
    return h;
}

bool KSoftwareVersionString::isEqualToObject(const NSObject& other) const {
    auto* version = dynamic_cast<const KSoftwareVersionString*>(&other);
    return version && isEqualToVersionString(version->self<KSoftwareVersionString>());
}

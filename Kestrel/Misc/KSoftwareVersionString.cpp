/*
 * Parses a version text once, in initWithString, into integer components that compare, hash and
 * equality read alone; the text itself serves only string() and description. compare is the one
 * ordering behind the equal, less and greater tests and both pickers, so they always agree.
 */
#include "Kestrel/Misc/KSoftwareVersionString.h"

#include <algorithm>
#include <string_view>

#include "Platform/Foundation/NSLog.h"

K_DEFINE_CLASS(KSoftwareVersionString)

namespace {
// The integer values of the text's components, within the bounds of length and count.
std::vector<int> components(const std::string& text) {
    // Splits at most the first KSoftwareVersionStringMaximumLength bytes into at most
    // KSoftwareVersionStringMaximumComponents values: "1.2.10" gives 1 and 2 at its dots, then 10
    // from the rest, where find meets no dot and substr takes all.
    std::string_view read(text.data(), std::min(text.size(), KSoftwareVersionStringMaximumLength));
    std::vector<int> values;
    while (values.size() < KSoftwareVersionStringMaximumComponents) {
        size_t dot = read.find('.');
        values.push_back(NSString::intValueOf(read.substr(0, dot)));
        if (dot == std::string_view::npos) break;
        read.remove_prefix(dot + 1);
    }
    return values;
}

bool exceedsBounds(const std::string& text) {
    // True when part was dropped: more bytes than are read, or at least as many dots as components
    // are read (32 dots make 33 components).
    return text.size() > KSoftwareVersionStringMaximumLength ||
           size_t(std::count(text.begin(), text.end(), '.')) >= KSoftwareVersionStringMaximumComponents;
}
}  // namespace

Ref<KSoftwareVersionString> KSoftwareVersionString::versionStringWithString(const Ref<NSString>& string) {
    auto version = make<KSoftwareVersionString>();
    version->initWithString(string);
    return version;
}

void KSoftwareVersionString::initWithString(const Ref<NSString>& string) {
    // A null string is read as the empty text, so string() is not null after this.
    string_ = string ? string : ns("");
    components_ = components(string_->utf8());
    if (exceedsBounds(string_->utf8())) {
        NSLog("A version text of %lu bytes is read only to its first %lu bytes and %lu components",
              static_cast<unsigned long>(string_->utf8().size()), static_cast<unsigned long>(KSoftwareVersionStringMaximumLength),
              static_cast<unsigned long>(KSoftwareVersionStringMaximumComponents));
    }
}

int KSoftwareVersionString::compare(const Ref<KSoftwareVersionString>& other) const {
    static const std::vector<int> none{0};
    // A null other compares as the single component 0, so "0.0" ties with it and "1" is greater.
    const std::vector<int>& theirs = other ? other->components_ : none;
    // Missing components count as 0.
    for (size_t i = 0; i < std::max(components_.size(), theirs.size()); ++i) {
        int mine = i < components_.size() ? components_[i] : 0;
        int their = i < theirs.size() ? theirs[i] : 0;
        if (mine != their) return mine < their ? -1 : 1;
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
    std::vector<int> values = components_;
    while (!values.empty() && values.back() == 0) values.pop_back();
    NSUInteger h = values.size();
    for (int v : values) h = h * 31 + static_cast<NSUInteger>(v);
    return h;
}

bool KSoftwareVersionString::isEqualToObject(const NSObject& other) const {
    auto* version = dynamic_cast<const KSoftwareVersionString*>(&other);
    return version && isEqualToVersionString(version->self<KSoftwareVersionString>());
}

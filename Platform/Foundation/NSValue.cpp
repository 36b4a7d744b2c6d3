#include "Platform/Foundation/NSValue.h"

#include <cstdio>

#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSValue)

std::string NSValueType<const void*>::describe(const void* const& v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "<%p>", v);
    return buffer;
}

Ref<NSString> NSValue::description() const { return NSString::fromUTF8(box_ ? box_->describe() : "<>"); }

bool NSValue::isEqualToObject(const NSObject& other) const {
    auto* value = dynamic_cast<const NSValue*>(&other);
    if (!value) return false;
    if (!box_ || !value->box_) return !box_ && !value->box_;
    return box_->equals(*value->box_);
}

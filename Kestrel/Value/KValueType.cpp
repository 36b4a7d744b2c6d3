// The value types' registry, the root type, and the entry of every type, each after its superclass.
#include "Kestrel/Value/KValueType.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "Kestrel/Misc/KException.h"
#include "Kestrel/Value/KValue.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

namespace {
// The two registries, keyed by the value-type class's name.
struct Registries {
    std::mutex mutex;  // guards the shared instances, made on first use from any thread
    // One shared instance per value-type class, keyed by class name and made on first request.
    std::unordered_map<std::string, Ref<KValueType>> instances;
    // For each entered class, the set of that class and every entered class below it; filled only
    // by load.
    std::unordered_map<std::string, Ref<NSMutableSet>> subtypes;
};
Registries& registries() {
    static Registries r;
    return r;
}
}  // namespace

K_DEFINE_CLASS(KValueType)

Ref<KValueType> KValueType::valueTypeOfClass(const Class& cls) {
    if (!cls) return nullptr;
    Registries& r = registries();
    std::lock_guard lock(r.mutex);
    // The subscript inserts an empty slot on the first lookup, and the next line fills it.
    Ref<KValueType>& instance = r.instances[cls->name()];
    if (!instance) instance = as<KValueType>(cls->alloc());
    return instance;
}

Ref<NSSet> KValueType::subValueTypeClassesOfClass(const Class& cls) {
    registerValueClasses();  // complete before it is first read
    Registries& r = registries();
    // A nil class or one never entered answers a new empty set, not nil. Otherwise this is the
    // registry's own mutable set, not a copy.
    auto found = cls ? r.subtypes.find(cls->name()) : r.subtypes.end();
    if (found == r.subtypes.end()) return NSSet::set();
    return found->second;
}

void KValueType::load(const Class& cls) {
    Registries& r = registries();
    const Class& root = KValueType::classObject();
    if (cls != root) {
        // Adds the class to the set of every entered ancestor up to the root. An ancestor not yet
        // entered has no set and misses it, which is why the order matters. Entering
        // KValueTypeUIButton adds it to the sets of UIControl, UIView, UIResponder, NSObject and
        // the root type.
        for (Class c = cls->superclass(); c; c = c->superclass()) {
            auto found = r.subtypes.find(c->name());
            if (found != r.subtypes.end()) found->second->addObject(cls);
            if (c == root) break;
        }
    }
    // The class's own set starts with only itself. Entering the same class again would replace
    // that set and drop the subtypes already added.
    auto own = NSMutableSet::set();
    own->addObject(cls);
    r.subtypes[cls->name()] = own;
}

const char* KValueType::cTypeCString() const {
    KAbstractMethodException::exceptionWithMethod("cTypeCString", KValueType::classObject(), this, nullptr).raise();
}

// The root type raises here through cTypeCString.
Ref<NSString> KValueType::cType() const { return NSString::stringWithUTF8String(cTypeCString()); }

bool KValueType::isSubtypeOfType(const Ref<KValueType>& other) const {
    // Compares the types' classes, so a type is a subtype of itself, and a nil other answers
    // false.
    return other && getClass()->isSubclassOfClass(other->getClass());
}

void registerValueTypes() {
    // Each type after its superclass, as the class tree is loaded.
    const Class types[] = {
        KValueType::classObject(),
        KValueTypeInt::classObject(),
        KValueTypeEnum::classObject(),
        KValueTypeNSUInteger::classObject(),
        KValueTypeUIViewAutoresizing::classObject(),
        KValueTypeClass::classObject(),
        KValueTypeSEL::classObject(),
        KValueTypeCGPoint::classObject(),
        KValueTypeCGSize::classObject(),
        KValueTypeCGRect::classObject(),
        KValueTypeCGAffineTransform::classObject(),
        KValueTypeCATransform3D::classObject(),
        KValueTypeUIEdgeInsets::classObject(),
        KValueTypeUIOffset::classObject(),
        KValueTypeNSObject::classObject(),
        KValueTypeNSArray::classObject(),
        KValueTypeNSData::classObject(),
        KValueTypeNSDate::classObject(),
        KValueTypeNSDictionary::classObject(),
        KValueTypeNSString::classObject(),
        KValueTypeNSURL::classObject(),
        KValueTypeNSValue::classObject(),
        KValueTypeNSNumber::classObject(),
        KValueTypeUIColor::classObject(),
        KValueTypeUIFont::classObject(),
        KValueTypeUIImage::classObject(),
        KValueTypeCALayer::classObject(),
        KValueTypeKAnimation::classObject(),
        KValueTypeUIResponder::classObject(),
        KValueTypeUIView::classObject(),
        KValueTypeUIControl::classObject(),
        KValueTypeUIButton::classObject(),
        KValueTypeUITextField::classObject(),
        KValueTypeKEnhancedUITextField::classObject(),
        KValueTypeUIImageView::classObject(),
        KValueTypeUILabel::classObject(),
        KValueTypeUIActivityIndicatorView::classObject(),
        KValueTypeKEnhancedUIActivityIndicatorView::classObject(),
        KValueTypeKBorderedView::classObject(),
        KValueTypeKInformationModalView::classObject(),
        KValueTypeKTypingAnimatedTextView::classObject(),
    };
    // The array's order meets load's precondition that each superclass is entered first.
    for (const Class& type : types) KValueType::load(type);
}

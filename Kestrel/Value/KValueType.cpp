#include "Kestrel/Value/KValueType.h"

#include <mutex>
#include <string>
#include <unordered_map>

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KBorderedView.h"
#include "Kestrel/View/Misc/KEnhancedUIActivityIndicatorView.h"
#include "Kestrel/View/Misc/KEnhancedUITextField.h"
#include "Kestrel/View/Misc/KInformationModalView.h"
#include "Kestrel/View/Misc/KTypingAnimatedTextView.h"
#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTypeEncoding.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIGeometry.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIResponder.h"
#include "Platform/UIKit/UITextField.h"
#include "Platform/UIKit/UIView.h"

namespace {
// The two registries, keyed by the value-type class's name.
struct Registries {
    std::mutex mutex;  // guards the shared instances, made on first use from any thread
    std::unordered_map<std::string, Ref<KValueType>> instances;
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
    Ref<KValueType>& instance = r.instances[cls->name()];
    if (!instance) instance = as<KValueType>(cls->alloc());
    return instance;
}

Ref<NSSet> KValueType::subValueTypeClassesOfClass(const Class& cls) {
    Registries& r = registries();
    auto found = cls ? r.subtypes.find(cls->name()) : r.subtypes.end();
    if (found == r.subtypes.end()) return NSSet::set();
    return found->second;
}

void KValueType::load(const Class& cls) {
    Registries& r = registries();
    const Class& root = KValueType::classObject();
    if (cls != root) {
        for (Class c = cls->superclass(); c; c = c->superclass()) {
            auto found = r.subtypes.find(c->name());
            if (found != r.subtypes.end()) found->second->addObject(cls);
            if (c == root) break;
        }
    }
    auto own = NSMutableSet::set();
    own->addObject(cls);
    r.subtypes[cls->name()] = own;
}

const char* KValueType::cTypeCString() const {
    KAbstractMethodException::exceptionWithMethod("cTypeCString", KValueType::classObject(), this, nullptr).raise();
}

Ref<NSString> KValueType::cType() const { return NSString::stringWithUTF8String(cTypeCString()); }

bool KValueType::isSubtypeOfType(const Ref<KValueType>& other) const {
    return other && getClass()->isSubclassOfClass(other->getClass());
}

#define K_DEFINE_VALUE_TYPE(Name)                                                                    \
    K_DEFINE_CLASS(Name)                                                                             \
    Ref<Name> Name::valueType() {                                                                    \
        static const Ref<Name> shared = std::static_pointer_cast<Name>(valueTypeOfClass(classObject())); \
        return shared;                                                                               \
    }
#define K_DEFINE_SCALAR_VALUE_TYPE(Name, Encoding) \
    K_DEFINE_VALUE_TYPE(Name)                      \
    const char* Name::cTypeCString() const { return Encoding; }
#define K_DEFINE_OBJECT_VALUE_TYPE(Name, ObjectClass) \
    K_DEFINE_VALUE_TYPE(Name)                         \
    Class Name::objectClass() const { return ObjectClass::classObject(); }

K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeInt, NSTypeEncoding<int>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeEnum, NSTypeEncoding<int>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeNSUInteger, NSTypeEncoding<unsigned>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeUIViewAutoresizing, NSTypeEncoding<unsigned>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeClass, NSTypeEncoding<Class>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeSEL, NSTypeEncoding<SEL>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGPoint, NSTypeEncoding<CGPoint>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGSize, NSTypeEncoding<CGSize>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGRect, NSTypeEncoding<CGRect>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCGAffineTransform, NSTypeEncoding<CGAffineTransform>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeCATransform3D, NSTypeEncoding<CATransform3D>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeUIEdgeInsets, NSTypeEncoding<UIEdgeInsets>)
K_DEFINE_SCALAR_VALUE_TYPE(KValueTypeUIOffset, NSTypeEncoding<UIOffset>)

K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSObject, NSObject)
const char* KValueTypeNSObject::cTypeCString() const {
    if (encoding_.empty()) encoding_ = NSTypeEncodingOfClass(*objectClass());
    return encoding_.c_str();
}
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSArray, NSArray)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSData, NSData)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSDate, NSDate)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSDictionary, NSDictionary)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSString, NSString)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSURL, NSURL)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSValue, NSValue)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSNumber, NSNumber)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIColor, UIColor)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIFont, UIFont)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIImage, UIImage)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeCALayer, CALayer)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKAnimation, KAnimation)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIResponder, UIResponder)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIView, UIView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIControl, UIControl)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIButton, UIButton)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUITextField, UITextField)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKEnhancedUITextField, KEnhancedUITextField)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIImageView, UIImageView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUILabel, UILabel)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeUIActivityIndicatorView, UIActivityIndicatorView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKEnhancedUIActivityIndicatorView, KEnhancedUIActivityIndicatorView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKBorderedView, KBorderedView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKInformationModalView, KInformationModalView)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeKTypingAnimatedTextView, KTypingAnimatedTextView)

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
    for (const Class& type : types) KValueType::load(type);
}

// Reading a description's entries: each as its kind (numbers and flags here, structures through
// KValueEntryStructures.cpp, objects through the typed converters) and set on the object by key.

#include "Kestrel/Value/Converter/KValueEntries.h"

#include "Kestrel/Value/Converter/KValueEntriesPrivate.h"
#include "Kestrel/Value/KValueConverter.h"
#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSProperty.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIBezierPath.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

// A number gives its double value. A text gives its leading number through NSString's doubleValue,
// so "2.5px" gives 2.5.
double KValueEntryNumber(const Id& entry) {
    if (auto number = as<NSNumber>(entry)) return number->doubleValue();
    if (auto text = as<NSString>(entry)) return text->doubleValue();
    return 0;
}

// A number gives its boolValue and a text gives NSString's boolValue. Any other entry gives false.
bool KValueEntryFlag(const Id& entry) {
    if (auto number = as<NSNumber>(entry)) return number->boolValue();
    if (auto text = as<NSString>(entry)) return text->boolValue();
    return false;
}

// The numeric kinds always return an NSNumber, so setters of plain number properties get a value
// even for unreadable input.
Id KValueEntryValue(const Id& entry, KValueEntryKind kind) {
    switch (kind) {
        case KValueEntryKind::Flag: return NSNumber::numberWithBool(KValueEntryFlag(entry));
        case KValueEntryKind::Integer: {
            // Integer truncates: 2.7 becomes 2.
            if (auto number = as<NSNumber>(entry)) return NSNumber::numberWithLongLong(number->longLongValue());
            if (auto text = as<NSString>(entry)) return NSNumber::numberWithLongLong(text->longLongValue());
            return NSNumber::numberWithInt(0);
        }
        case KValueEntryKind::Float:
        // Float and Double both box a double, read through KValueEntryNumber.
        case KValueEntryKind::Double: return NSNumber::numberWithDouble(KValueEntryNumber(entry));
        case KValueEntryKind::Unchanged: return entry;
        case KValueEntryKind::Point:
        case KValueEntryKind::Size:
        case KValueEntryKind::Rect:
        case KValueEntryKind::AffineTransform:
        case KValueEntryKind::Transform3D:
        case KValueEntryKind::EdgeInsets: return KValueEntryStructureValue(entry, kind);
        case KValueEntryKind::Autoresizing: {
            Id mask = KValueConverter_convertNSObjectWithOutputValueType(entry, KValueTypeUIViewAutoresizing::valueType());
            // A mask that does not convert falls back to 0, so the property is set to no resizing
            // rather than nil.
            return mask ? mask : NSNumber::numberWithInt(0);
        }
        case KValueEntryKind::Color: return KValueConverter_convert<UIColor>(entry);
        case KValueEntryKind::CGColor: {
            Ref<UIColor> color = KValueConverter_convert<UIColor>(entry);
            // An entry that does not convert to a colour gives nil, not a colour object.
            return color ? Id(color->CGColor()) : nullptr;
        }
        case KValueEntryKind::Font: return KValueConverter_convert<UIFont>(entry);
        case KValueEntryKind::Image: return KValueConverter_convert<UIImage>(entry);
        case KValueEntryKind::Images: return KValueConverter_convertNSObjectToArrayOfClass(entry, UIImage::classObject());
        case KValueEntryKind::View: return KValueConverter_convert<UIView>(entry);
        case KValueEntryKind::Layer: return KValueConverter_convert<CALayer>(entry);
        case KValueEntryKind::Layers: return KValueConverter_convertNSObjectToArrayOfClass(entry, CALayer::classObject());
        case KValueEntryKind::BezierPath: {
            Ref<UIBezierPath> path = KValueConverter_convert<UIBezierPath>(entry);
            return path ? Id(path->CGPath()) : nullptr;
        }
        case KValueEntryKind::Dictionary: return KValueConverter_convert<NSDictionary>(entry);
    }
    // Reached only for a kind value outside the enumeration.
    return nullptr;
}

// Only keys the description holds are touched, so the object's other properties keep their values.
void KValueApplyEntries(NSObject& object, const Ref<NSDictionary>& description, std::span<const KValueEntry> entries) {
    for (const KValueEntry& item : entries) {
        Id entry = description->objectForKey(item.key);
        if (!entry) continue;
        if (item.apply) {
            // The apply function receives the raw entry and handles conversion itself.
            item.apply(object, entry);
        } else if (!NSObjectSetValueForProperty(object, item.key, KValueEntryValue(entry, item.kind))) {
            // A missing property is logged and skipped, and the remaining entries are still
            // applied.
            NSLog("%s has no property %s", object.getClass()->name().c_str(), item.key);
        }
    }
}

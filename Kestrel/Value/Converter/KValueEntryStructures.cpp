// The structures of a description's entries: points, sizes, rectangles, transforms and edge insets read
// through the typed value system, and boxed as values.

#include "Kestrel/Value/Converter/KValueEntries.h"

#include "Kestrel/Value/Converter/KValueEntriesPrivate.h"
#include "Kestrel/Value/KValueConverter.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/UIKit/UIGeometry.h"

namespace {
// A structure through the typed system, or the zero value.
template <class T>
T structureOf(const Id& entry, const Ref<KValueType>& type, T zero) {
    // A nil entry skips the conversion. A result that is no NSValue, or that holds another
    // structure type, gives the zero value.
    auto value = entry ? as<NSValue>(KValueConverter_convertNSObjectWithOutputValueType(entry, type)) : nullptr;
    return value && value->holds<T>() ? value->get<T>() : zero;
}
// All zeros, not the identity: an entry that does not convert gives a transform that collapses
// everything to a point.
constexpr CGAffineTransform kZeroAffineTransform{0, 0, 0, 0, 0, 0};
constexpr CATransform3D kZeroTransform3D{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}  // namespace

CGPoint KValueEntryPoint(const Id& entry) { return structureOf(entry, KValueTypeCGPoint::valueType(), CGPointZero); }

CGSize KValueEntrySize(const Id& entry) { return structureOf(entry, KValueTypeCGSize::valueType(), CGSizeZero); }

CGAffineTransform KValueEntryAffineTransform(const Id& entry) {
    return structureOf(entry, KValueTypeCGAffineTransform::valueType(), kZeroAffineTransform);
}

// Each structure is read with its zero fallback and boxed, so the caller always gets an NSValue
// for these kinds.
Id KValueEntryStructureValue(const Id& entry, KValueEntryKind kind) {
    switch (kind) {
        case KValueEntryKind::Point: return NSValue::valueWith(KValueEntryPoint(entry));
        case KValueEntryKind::Size: return NSValue::valueWith(KValueEntrySize(entry));
        case KValueEntryKind::Rect:
            return NSValue::valueWith(structureOf(entry, KValueTypeCGRect::valueType(), CGRectZero));
        case KValueEntryKind::AffineTransform: return NSValue::valueWith(KValueEntryAffineTransform(entry));
        case KValueEntryKind::Transform3D:
            return NSValue::valueWith(structureOf(entry, KValueTypeCATransform3D::valueType(), kZeroTransform3D));
        case KValueEntryKind::EdgeInsets:
            return NSValue::valueWith(structureOf(entry, KValueTypeUIEdgeInsets::valueType(), UIEdgeInsetsZero));
        // Kinds that are not structures give nil.
        default: return nullptr;
    }
}

#pragma once
// Reading the entries of a description for the dictionary converters: each entry named in a converter's
// list is read as its kind (a number, a flag, or a typed conversion to a structure or a class) and set on
// the object by key through the object's declared properties, in the list's order and only when present.
// An entry that converts to nothing gives the zero value of its kind (zero point, all-zero transform, nil).

#include <span>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"

enum class KValueEntryKind {
    Flag,
    Integer,
    Float,
    Double,
    Unchanged,
    Point,
    Size,
    Rect,
    AffineTransform,
    Transform3D,
    EdgeInsets,
    Autoresizing,
    Color,
    CGColor,  // a colour, set as its Core Graphics colour
    Font,
    Image,
    Images,  // an array of images
    View,
    Layer,
    Layers,      // an array of layers
    BezierPath,  // a bezier path object, set as its Core Graphics path
    Dictionary,
};

struct KValueEntry {
    const char* key;
    KValueEntryKind kind;
    // Applies the raw entry itself in place of the conversion and the setter, when not null.
    void (*apply)(NSObject& object, const Id& entry) = nullptr;
};

// The entry read as its kind, as an object-model value (numbers, NSValue, objects).
Id KValueEntryValue(const Id& entry, KValueEntryKind kind);
// Applies the entries of the list that the description holds, in the list's order.
void KValueApplyEntries(NSObject& object, const Ref<NSDictionary>& description, std::span<const KValueEntry> entries);

// Numbers of an entry: a number's value or a text's leading number; 0 (NO) for anything else.
double KValueEntryNumber(const Id& entry);
bool KValueEntryFlag(const Id& entry);
// Structures through the typed system; the zero value when the entry is missing or converts to nothing.
CGPoint KValueEntryPoint(const Id& entry);
CGSize KValueEntrySize(const Id& entry);
CGAffineTransform KValueEntryAffineTransform(const Id& entry);

// Path descriptions of the bezier path converter: the input is a property list (XML or binary) or, when
// it is none, JSON text, converted to a path. The result is a path or nil, or the converter refuses a
// constructor or step that the path does not have; a list of steps also goes through the Core Graphics
// applier, which refuses the same way. Every path made has bounds and a description.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryUIBezierPathValueConverter.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIBezierPath.h"

namespace {

constexpr const char* kBezierPathName = "bezier_path";

Id readValue(const uint8_t* data, size_t size) {
    Ref<NSData> bytes = NSData::dataWithBytes(data, size);
    Id value = NSPropertyListSerialization::propertyListWithData(bytes, NSPropertyListImmutable, nullptr, nullptr);
    return value ? value : NSJSONSerialization::JSONObjectWithData(bytes, NSJSONReadingOptions(0), nullptr);
}

// Runs the conversion; false when the converter refused the description as designed.
template <class F>
bool converts(const Id& value, F&& convert) {
    try {
        convert();
        return true;
    } catch (const KInvalidArgumentException& e) {
        FUZZ_CHECK(fuzzIsBezierPathDescriptionError(e.reasonText()), kBezierPathName,
                   "the description " + fuzzText(value) + " raised " + e.reasonText());
        return false;
    }
}

}  // namespace

bool fuzzIsBezierPathDescriptionError(const std::string& reason) {
    return reason.find("argument createMethod.name,") != std::string::npos ||
           reason.find("argument buildMethods..name,") != std::string::npos;
}

int fuzzBezierPath(const uint8_t* data, size_t size) {
    Id value = readValue(data, size);
    if (!value) return 0;
    Id result;
    if (!converts(value, [&] { result = KDictionaryValueConverter::convertValueToValueOfType(value, KDictionaryValueTypeUIBezierPath); })) {
        return 0;
    }
    if (result) {
        auto path = as<UIBezierPath>(result);
        FUZZ_CHECK(path, kBezierPathName, "the description " + fuzzText(value) + " gave " + fuzzText(result));
        path->bounds();
        path->description();
    }
    if (auto steps = as<NSArray>(value)) {
        auto converter = as<KDictionaryUIBezierPathValueConverter>(
            KDictionaryValueConverter::newConverterForConvertedValueTypeWithValue(KDictionaryValueTypeUIBezierPath, value));
        CGMutablePathRef cgPath = CGPathCreateMutable();
        if (converts(value, [&] { converter->applyBuildMethodsToCGPath(steps, cgPath); })) cgPath->pathBoundingBox();
    }
    return 0;
}

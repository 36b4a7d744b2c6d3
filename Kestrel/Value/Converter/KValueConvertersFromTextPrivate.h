#pragma once
// What the text converters' source files share: the classes and the trimming of a text.

#include "Kestrel/Value/Converter/KValueConvertersFromText.h"

namespace kvalue_text {

// The text without white space and line ends at either end.
Ref<NSString> trimmed(const Ref<NSString>& text);

}  // namespace kvalue_text

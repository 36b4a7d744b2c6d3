// What the terminal output view's source files share: reading a piece's values.
#pragma once

#include "Platform/Foundation/NSObject.h"

namespace kterminal_output {

// The number under the key, 0 when there is none.
double numberForKey(const Ref<NSDictionary>& piece, const char* key);
// The text under the key, "" when there is none.
Ref<NSString> stringForKey(const Ref<NSDictionary>& piece, const char* key);
// The text at the index, "" when it is not one.
Ref<NSString> stringAt(const Ref<NSArray>& array, NSUInteger index);
// The array under the key, nil when there is none.
Ref<NSArray> arrayForKey(const Ref<NSDictionary>& piece, const char* key);

}  // namespace kterminal_output

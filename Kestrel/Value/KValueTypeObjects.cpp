// The object value types of the values themselves: the root, and Foundation's values and collections.
#include "Kestrel/Value/KValueTypePrivate.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTypeEncoding.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSValue.h"

// With NSObject as its object class, this root matches every class derived from NSObject in
// KValueConverter_valueTypeForClass.
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSObject, NSObject)
const char* KValueTypeNSObject::cTypeCString() const {
    // Computed on first call and kept in the mutable member; an empty string means "not yet
    // computed".
    if (encoding_.empty()) encoding_ = NSTypeEncodingOfClass(*objectClass());
    return encoding_.c_str();
}
// NSNumber's type derives from NSValue's, so a number's inferred type is KValueTypeNSNumber while
// still a kind of NSValue.
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSArray, NSArray)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSData, NSData)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSDate, NSDate)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSDictionary, NSDictionary)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSString, NSString)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSURL, NSURL)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSValue, NSValue)
K_DEFINE_OBJECT_VALUE_TYPE(KValueTypeNSNumber, NSNumber)

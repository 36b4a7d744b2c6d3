#pragma once
// The names of the Foundation stand-in without its definitions: the reference aliases, the scalar types
// and a declaration of every class, for headers that only hold or pass objects. A file that calls a
// class's members includes the class's own header.

#include <memory>

class NSObject;
class NSClass;
class NSString;
class NSMutableString;
class NSCharacterSet;
class NSNumber;
class NSNull;
class NSValue;
class NSData;
class NSMutableData;
class NSDate;
class NSArray;
class NSMutableArray;
class NSDictionary;
class NSMutableDictionary;
class NSSet;
class NSMutableSet;
class NSIndexSet;
class NSMutableIndexSet;
class NSIndexPath;
class NSError;
class NSException;
class NSURL;
class NSURLRequest;
class NSUUID;
class NSBundle;
class NSFileManager;
class NSUserDefaults;
class NSLocale;
class NSTimeZone;
class NSDateFormatter;
class ISO8601DateFormatter;
class NSScanner;
class NSNotification;
class NSNotificationCenter;
class NSRunLoop;
class NSTimer;
class NSInvocation;
class NSOperation;
class NSBlockOperation;
class NSOperationQueue;
class DispatchQueue;
class NSStream;
class NSInputStream;
class NSOutputStream;
class NSJSONSerialization;
class NSPropertyListSerialization;
class SEL;
struct NSRange;
struct NSDeclaredProperty;

// What a boxable type tells NSValue: its name and its description (see NSValue.h). A module that
// boxes its own type specialises it beside the type.
template <class T>
struct NSValueType;

// The platform's type encoding of a scalar or structure type (see NSTypeEncoding.h); null for none.
template <class T>
inline constexpr const char* NSTypeEncoding = nullptr;

// Every object lives in a shared pointer: Ref owns, Weak does not, Id is any object, nil is empty.
template <class T>
using Ref = std::shared_ptr<T>;
template <class T>
using Weak = std::weak_ptr<T>;
using Id = Ref<NSObject>;
using Class = Ref<NSClass>;

using BOOL = bool;
inline constexpr bool YES = true;
inline constexpr bool NO = false;
using NSInteger = long;
using NSUInteger = unsigned long;
using NSTimeInterval = double;
using unichar = char16_t;

/*
 * Registers the Foundation classes, including the stream, file-handle and URL request classes, by
 * passing them to registerClasses in five groups, then calls keep() on kPreferencesFolder. The
 * long include list brings in the declaration of every class named, since each one is a template
 * argument of registerClasses.
 */
#include "Platform/Foundation/FoundationClasses.h"

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/ISO8601DateFormatter.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSCharacterSet.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDateFormatter.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSFileHandle.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSIndexPath.h"
#include "Platform/Foundation/NSIndexSet.h"
#include "Platform/Foundation/NSInvocation.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLocale.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSOperationQueue.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSScanner.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSStream.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSURLRequest.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/Foundation/URLFetch.h"

void registerFoundationClasses() {
    // Within each group a class comes after its superclass: NSString before NSMutableString, and
    // NSArray before NSMutableArray.
    registerClasses<NSObject, NSClass, NSString, NSMutableString, NSCharacterSet, NSNumber, NSNull, NSDate, NSData,
                    NSMutableData, NSArray, NSMutableArray, NSDictionary, NSMutableDictionary, NSSet, NSMutableSet,
                    NSValue, NSError, NSNotification, NSNotificationCenter, NSRunLoop, NSTimer, NSURL>();
    // NSInputStream and NSOutputStream follow NSStream; NSFileHandle, from NSFileHandle.h, is
    // registered in this group.
    registerClasses<NSStream, NSInputStream, NSOutputStream, NSIndexPath, NSFileHandle>();
    registerClasses<NSScanner, NSLocale, NSTimeZone, NSDateFormatter, ISO8601DateFormatter, NSIndexSet,
                    NSMutableIndexSet, NSUUID>();
    // NSBlockOperation and NSInvocationOperation follow NSOperation; DispatchQueue is registered
    // like any other class.
    registerClasses<NSBundle, NSFileManager, NSUserDefaults, NSOperation, NSBlockOperation, NSInvocationOperation,
                    NSOperationQueue,
                    NSInvocation, DispatchQueue>();
    // NSURLRequest is registered alone, after every other group.
    registerClasses<NSURLRequest>();
    // keep() runs only after all classes are registered, and again on every call of this function.
    kPreferencesFolder.keep();
}

/*
 * Registers the Foundation classes in four registerClasses calls, so that they can be found by
 * name.
 */
#include "Platform/Foundation/Foundation.h"

void registerFoundationClasses() {
    // Within each group a class comes after its superclass, NSObject first.
    registerClasses<NSObject, NSClass, NSString, NSMutableString, NSCharacterSet, NSNumber, NSNull, NSDate, NSData,
                    NSMutableData, NSArray, NSMutableArray, NSDictionary, NSMutableDictionary, NSSet, NSMutableSet,
                    NSValue, NSError, NSNotification, NSNotificationCenter, NSRunLoop, NSTimer, NSURL>();
    registerClasses<NSStream, NSInputStream, NSOutputStream, NSIndexPath>();
    registerClasses<NSScanner, NSLocale, NSTimeZone, NSDateFormatter, ISO8601DateFormatter, NSIndexSet,
                    NSMutableIndexSet, NSUUID>();
    registerClasses<NSBundle, NSFileManager, NSUserDefaults, NSOperation, NSBlockOperation, NSInvocationOperation,
                    NSOperationQueue,
                    NSInvocation, DispatchQueue>();
}

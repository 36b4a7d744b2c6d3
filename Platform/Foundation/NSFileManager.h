#pragma once
// Files and folders, and the application's standard folders. "The user's domain" is the application's
// home (Platform/System/ApplicationHome.h): Documents, Library, Library/Caches and tmp live there, and
// the temporary folder is the application's own tmp, never the system's shared one.

#include "Platform/Foundation/NSObject.h"

enum NSSearchPathDirectory : NSUInteger {
    NSLibraryDirectory = 5,
    NSDocumentDirectory = 9,
    NSCachesDirectory = 13,
};

enum NSSearchPathDomainMask : NSUInteger {
    NSUserDomainMask = 1,
};

// The paths of a standard folder: the one of the application's home for the user's domain, none
// for the other domains. Without expansion the paths begin with "~" (the home).
Ref<NSArray> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domains,
                                                 bool expandTilde);
// The application's home and its private temporary folder (with a trailing "/").
Ref<NSString> NSHomeDirectory();
Ref<NSString> NSTemporaryDirectory();

class NSFileManager : public NSObject {
    K_CLASS(NSFileManager, NSObject)

    static Ref<NSFileManager> defaultManager();

    bool fileExistsAtPath(const Ref<NSString>& path, bool* isDirectory = nullptr) const;
    bool createDirectoryAtPath(const Ref<NSString>& path, bool withIntermediateDirectories,
                               Ref<NSError>* error = nullptr) const;
    // The names of the folder's immediate contents, sorted; nil with an error when it cannot be listed.
    Ref<NSArray> contentsOfDirectoryAtPath(const Ref<NSString>& path, Ref<NSError>* error = nullptr) const;
    // The same as file URLs.
    Ref<NSArray> contentsOfDirectoryAtURL(const Ref<NSURL>& url, Ref<NSError>* error = nullptr) const;
    // Removes a file or a folder with everything in it. A subclass may refuse items.
    virtual bool removeItemAtPath(const Ref<NSString>& path, Ref<NSError>* error = nullptr) const;
    virtual bool removeItemAtURL(const Ref<NSURL>& url, Ref<NSError>* error = nullptr) const;
    // The standard folder as directory URLs (see NSSearchPathForDirectoriesInDomains).
    Ref<NSArray> URLsForDirectoryInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domains) const;

protected:
    NSFileManager() = default;
};

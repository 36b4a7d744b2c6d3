#pragma once
// A bundle: a folder of resources with an Info.plist at its top. The main bundle is the application's
// resources, copied next to the executable by the build ("Resources" beside it); the program's command
// line and tests may point it elsewhere.

#include "Platform/Foundation/NSObject.h"

// Info.plist keys of the platform.
extern const Ref<NSString> kCFBundleNameKey;
extern const Ref<NSString> kCFBundleIdentifierKey;
extern const Ref<NSString> kCFBundleVersionKey;

class NSBundle : public NSObject {
    K_CLASS(NSBundle, NSObject)

    static Ref<NSBundle> mainBundle();
    // Makes the bundle at the path the main bundle (the program's command line, tests); null restores
    // the default.
    static void setMainBundle(const Ref<NSBundle>& bundle);
    // nil when the path is not a folder.
    static Ref<NSBundle> bundleWithPath(const Ref<NSString>& path);

    Ref<NSString> bundlePath() const { return path_; }
    Ref<NSString> resourcePath() const { return path_; }
    Ref<NSURL> bundleURL() const;
    // The Info.plist's dictionary; empty when the bundle has none. Read once.
    Ref<NSDictionary> infoDictionary() const;
    Id objectForInfoDictionaryKey(const Ref<NSString>& key) const;
    Ref<NSString> bundleIdentifier() const;

    // The path of the resource "name.type" (the name alone when the type is nil or empty); nil when the
    // bundle holds no such file or the name would leave the bundle's folder.
    Ref<NSString> pathForResourceOfType(const Ref<NSString>& name, const Ref<NSString>& type) const;
    Ref<NSURL> URLForResourceWithExtension(const Ref<NSString>& name, const Ref<NSString>& extension) const;

    Ref<NSString> description() const override;

protected:
    NSBundle() = default;

private:
    Ref<NSString> path_;
    mutable Ref<NSDictionary> infoDictionary_;
};

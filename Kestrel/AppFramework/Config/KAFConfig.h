#pragma once
// The configuration component ("config"): one property list from the application's bundle, read by key
// path ("KAF.context.components.log.logLevel"). It is the first component the context makes; every
// other component reads its settings through it at the moment of use. Beside plain reads it offers
// typed getters that turn a value into an object through the dictionary value converter, inheritance
// of default entries ("$_defaultsKeyPath"), references to other values ("${key.path}") and to the
// Info.plist ("$${key}"), writes into the loaded configuration and the merge of a remote configuration.
//
// The file: the bundle resource named by the Info.plist's "KAFConfigInfoDictionaryFileName" (default
// "configuration"), enciphered with the extension "png" (tried first), else a plain "plist". The key and
// the initialisation vector of the enciphered form are settings, never part of the program: the
// Info.plist's "KAFConfigEncryptionKey" (32 upper-case hexadecimal characters) and
// "KAFConfigEncryptionInitializationVector" (6 upper-case letters), each overridden by the environment
// variable KAF_CONFIG_ENCRYPTION_KEY or KAF_CONFIG_ENCRYPTION_IV. The key's hexadecimal text gives 16
// bytes, the vector's letters fill a 16-byte block from its start (the rest zero), and the cipher is
// AES-128 in CBC mode with PKCS#7 padding.
//
// References that loop, nest deeper than kMaximumReferenceDepth, leave a "${" unclosed or make one
// read expand beyond kMaximumExpandedLength (characters of text put in place of references, and
// values of the containers rebuilt) are configuration errors: they are reported on the console and
// read as nil.

#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Platform/AVFoundation/AVFoundationFwd.h"
#include "Platform/CoreLocation/CoreLocationFwd.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/NetworkFwd.h"
#include "Platform/System/ResourceBudget.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAnimation;
class KSegmentedControlButton;

// The Info.plist keys of the configuration's file name and of its cipher settings.
extern const Ref<NSString> KAFConfigInfoDictionaryFileName;
extern const Ref<NSString> KAFConfigEncryptionKeyInfoDictionaryKey;
extern const Ref<NSString> KAFConfigEncryptionInitializationVectorInfoDictionaryKey;

// What the framework keeps parsed of its server's answers takes a part of the platform's server's answers'
// memory (NSJSONSerialization::serverAnswersMemoryBudget), which the store's product pages and the
// advertising networks' creatives share: the check-in answer (KAFDeviceLogin), the remote configuration
// merged from it and the advert plan (KAFAdvertManager), each charged what the JSON reader counts for its
// objects while it is held (NSJSONReadingMemory). An answer read is refused as soon as its objects pass what
// is left; one that does not fit is not kept (the check-in fails, the plan is no plan) and a remote
// configuration that does not fit is not merged, each with a log line.
inline constexpr size_t kKAFServerAnswersMemoryBudget = kNSJSONServerAnswersMemoryBudget;

class KAFConfig : public KAFContextComponent {
    K_CLASS(KAFConfig, KAFContextComponent)

    // The server's answers' memory, of kKAFServerAnswersMemoryBudget bytes: the platform's, by the
    // framework's name.
    static ResourceBudget& serverAnswersMemoryBudget();

    static constexpr int kMaximumReferenceDepth = 64;
    static constexpr NSUInteger kMaximumExpandedLength = 1 << 18;
    // The longest key path, in bytes, of a remote setting that the merge takes: every read of a
    // dictionary spells the key path of each value in it, so long keys nested deep would cost reads
    // memory and time without bound. Longer ones are dropped with a log line.
    static constexpr size_t kMaximumMergedKeyPathLength = 1024;

    static Ref<NSString> componentName() { return ns("config"); }
    void initWithContext(const Ref<KAFContext>& context) override;

    // The configuration resource; nil when the bundle has neither form.
    Ref<NSURL> fileURL();
    // The loaded configuration, every nested dictionary and array mutable. Fails the start-up assertion
    // when there is no configuration or it cannot be read.
    Ref<NSMutableDictionary> fileDictionary();
    // The reader over the loaded configuration, made (and the file loaded) on first use.
    Ref<KDictionaryFastAccessor> fileDictionaryAccessor();

    // Values that the program's options set in place of the configuration's: written into the
    // configuration of every context loaded afterwards, over what the file says. The application's
    // server address ("KAF.application.server.URL") is not one of them: it is the platform's setting
    // (Platform/Network/ServiceServer.h), written over the file's value and any launch value when set.
    static void setLaunchValueForKeyPath(const Id& value, const Ref<NSString>& keyPath);
    static void removeLaunchValues();

    // Whether a raw value exists at the path (no reference followed, nothing raised).
    bool hasObjectForKeyPath(const Ref<NSString>& keyPath);
    // The value at the path with defaults and references resolved (as the flags say). A missing value
    // raises KInvalidArgumentException for "keyPath" unless returnNilObjects is on.
    //
    // A setting that a merge took away (an empty remote dictionary replaced its section) is missing like
    // any other: it raises, or reads as nil. That is how the server switches a section off.
    //
    // Once a remote configuration is merged, what it brought cannot end a read otherwise; each case is
    // logged with the key path, never the value:
    // - a value whose references resolve to nothing (a missing target, a loop, an expansion past the
    //   bound, or a target that a merge took away) answers the shipped value at the path, or nil where
    //   nothing was shipped;
    // - a missing setting, that nothing shipped, of a component that the merge switched on (shipped off
    //   or absent) reads as nil, that is off.
    // What fails in the shipped configuration alone raises as ever.
    Id objectForKeyPath(const Ref<NSString>& keyPath);
    // A setting as the program's readers take it: objectForKeyPath, except that a setting that a merge
    // took away reads as nil (logged once per key path) whatever returnNilObjects says, so that the
    // reader takes its default: a switch reads as off, a component is not made, an animation, advert or
    // sound is not made, a text or list is empty. A setting that the shipped configuration lacks raises
    // as ever. Every typed getter reads through it.
    Id settingForKeyPath(const Ref<NSString>& keyPath);
    // A setting that the program cannot go without (the log's level, the main view controller's class):
    // settingForKeyPath, except that a setting that a merge took away reads as the shipped value (logged
    // once per key path).
    Id requiredSettingForKeyPath(const Ref<NSString>& keyPath);
    // The value at the path as the shipped configuration has it (the file with the launch values, before
    // any write or merge), references resolved within it; nil where it has none.
    Id shippedObjectForKeyPath(const Ref<NSString>& keyPath);
    // Runs the block's reads over the shipped configuration as shippedObjectForKeyPath reads it: every
    // read in it (hasObjectForKeyPath and the typed getters too) sees the file with the launch values,
    // before any write or merge, references resolved within it, and what fails there raises as in a
    // configuration that nothing merged. The block only reads; the loaded configuration is read again
    // after it, however it ends.
    void readShippedConfiguration(const std::function<void()>& reads);
    // Whether a remote configuration was merged.
    bool hasMergedConfiguration() const { return merged_; }
    // Whether the raw value at the path is not the shipped one: a merge (or a write) changed it.
    bool isChangedFromShippedAtKeyPath(const Ref<NSString>& keyPath);
    // Whether a merged remote configuration switched the component on ("KAF.context.components.<name>.
    // enabled" YES) where the shipped configuration has it off or lacks it.
    bool isComponentSwitchedOnByMerge(const Ref<NSString>& componentName);
    Id objectForKeyPathRelativeToPath(const Ref<NSString>& keyPath, const Ref<NSString>& basePath);
    // Writes into the loaded configuration only; no file changes.
    void setObjectForKeyPath(const Id& value, const Ref<NSString>& keyPath);

    // The platform's readings of the value (strings read as numbers do); NO or 0 for a missing value
    // with returnNilObjects on, and for a setting that a merge took away (settingForKeyPath).
    bool BOOLForKeyPath(const Ref<NSString>& keyPath);
    int intForKeyPath(const Ref<NSString>& keyPath);
    float floatForKeyPath(const Ref<NSString>& keyPath);
    double doubleForKeyPath(const Ref<NSString>& keyPath);

    // Typed getters: the value handed to the dictionary value converter with the type's name. A missing
    // value raises as objectForKeyPath does, but for a setting that a merge took away, which reads as nil
    // (settingForKeyPath): nil, zero values or no selector. A value for which the converter raises (a description of a
    // class the program lacks, an option of the wrong kind, a file that is not there) raises when it is
    // the shipped configuration's; one that a merge brought is logged at level 3 and the getter answers
    // the shipped value at the path converted (nil, zero values or no selector where nothing was shipped).
    CGPoint CGPointForKeyPath(const Ref<NSString>& keyPath);
    CGRect CGRectForKeyPath(const Ref<NSString>& keyPath);
    CGSize CGSizeForKeyPath(const Ref<NSString>& keyPath);
    Class classForKeyPath(const Ref<NSString>& keyPath);
    Ref<NSArray> NSArrayForKeyPath(const Ref<NSString>& keyPath);
    Ref<NSDate> NSDateForKeyPath(const Ref<NSString>& keyPath);
    Ref<NSDictionary> NSDictionaryForKeyPath(const Ref<NSString>& keyPath);
    // The raw value, not converted.
    Id NSNumberForKeyPath(const Ref<NSString>& keyPath);
    Ref<NSOperationQueue> NSOperationQueueForKeyPath(const Ref<NSString>& keyPath);
    Ref<NSURL> NSURLForKeyPath(const Ref<NSString>& keyPath);
    Ref<NSSet> NSSetForKeyPath(const Ref<NSString>& keyPath);
    SEL selectorForKeyPath(const Ref<NSString>& keyPath);
    Ref<UIColor> UIColorForKeyPath(const Ref<NSString>& keyPath);
    Ref<UIFont> UIFontForKeyPath(const Ref<NSString>& keyPath);
    Ref<UIImage> UIImageForKeyPath(const Ref<NSString>& keyPath);
    Ref<NSTimeZone> NSTimeZoneForKeyPath(const Ref<NSString>& keyPath);
    Ref<NSError> NSErrorForKeyPath(const Ref<NSString>& keyPath);
    Ref<NSDictionary> textAttributesNSDictionaryForKeyPath(const Ref<NSString>& keyPath);
    Ref<KSegmentedControlButton> KSegmentedControlButtonForKeyPath(const Ref<NSString>& keyPath);
    Ref<UIBarButtonItem> UIBarButtonItemForKeyPath(const Ref<NSString>& keyPath);
    Ref<UIView> UIViewForKeyPath(const Ref<NSString>& keyPath);
    // A new path built from the path description (or list of building steps) at the path.
    Ref<UIBezierPath> UIBezierPathForKeyPath(const Ref<NSString>& keyPath);
    Ref<CLLocation> CLLocationForKeyPath(const Ref<NSString>& keyPath);
    Ref<CLHeading> CLHeadingForKeyPath(const Ref<NSString>& keyPath);
    // A player or recorder made (and started, as the description says) from the description at the path.
    Ref<AVAudioPlayer> AVAudioPlayerForKeyPath(const Ref<NSString>& keyPath);
    Ref<AVAudioRecorder> AVAudioRecorderForKeyPath(const Ref<NSString>& keyPath);
    // A new animation built from the description at the path (not started).
    Ref<KAnimation> KAnimationForKeyPath(const Ref<NSString>& keyPath);
    // A new request built from the description at the path (not started).
    Ref<HTTPRequest> HTTPRequestForKeyPath(const Ref<NSString>& keyPath);
    // A new request queue built from the description at the path (started when it says "goImmediately").
    Ref<HTTPRequestQueue> HTTPRequestQueueForKeyPath(const Ref<NSString>& keyPath);
    // The value converted to the type of the name ("KDictionaryValueTypeUIColor"), for the types whose
    // getters join when their classes are part of the program.
    Id objectOfValueTypeForKeyPath(const Ref<NSString>& typeName, const Ref<NSString>& keyPath);

    // The value at the path is a user-defaults key: its object in the standard user defaults.
    Id userDefaultsObjectForKeyAtKeyPath(const Ref<NSString>& keyPath);
    void setUserDefaultsObjectForKeyAtKeyPath(const Id& object, const Ref<NSString>& keyPath);

    // The configuration merged with the remote one (remote values win, dictionaries merge entry by
    // entry, an empty remote dictionary replaces); every later read sees the merged values. The remote
    // configuration comes from the application's server and is checked first, entry by entry, against
    // the shipped one (the file with the launch values, before any write or merge):
    // - a value whose kind (dictionary, array, string, number or boolean, date, data) differs from the
    //   shipped value at its key path is dropped; a key the shipped configuration lacks merges as it is,
    //   its dictionaries checked below by the same rule; a dictionary left empty by the check merges
    //   nothing, and an empty remote dictionary replaces, as documented;
    // - a "class" must name a registered class; where the shipped one belongs to a family (interfaces
    //   and controllers of the view component, analytics providers, animations, view controllers), one
    //   of the same family, else the shipped class or a subclass of it; where nothing is shipped, any
    //   registered class (its reader checks it). The main interface's view controller class may also be
    //   a dictionary by device kind of such names;
    // - a bound of the work that outside input drives ("maximumDurationSeconds", "timeOutSeconds", where
    //   0 or less means none; "maximumResponseDataSize", "maximumDownloadFileSize",
    //   "numberOfTimesToRetryOnTimeout", "persistentConnectionTimeoutSeconds") merges only as a number no
    //   looser than the shipped value at its path, or than the request's default where none is shipped;
    // - entries that would weaken the transport's security (a "validatesSecureCertificate" that does not
    //   read YES, every "proxy..." setting) are dropped at any depth, in arrays too;
    // - entries that name a method the program calls (every key that ends in "Selector": the callbacks of
    //   requests and request queues; the "action" of a "barButtonItem") are dropped likewise, so the
    //   shipped ones stay. The actions of alerts' buttons and of the upgrade, chosen among the program's
    //   own, are data and merge.
    // Each drop is logged with its key path and kinds, never its value, and the rest merges.
    // The remote configuration is charged to the server's answers' memory, as the JSON reader counts its
    // objects, for as long as the configuration lives; one that does not fit in what is left is not
    // merged at all (a log line), and the shipped configuration, or the previous merge, stands.
    void mergeWithConfigInDictionary(const Ref<NSDictionary>& dictionary);

    // ".z" relative to "x.y" is "x.y.z"; then double separators go up one level each.
    Ref<NSString> resolvedKeyPathForKeyPathRelativeToKeyPath(const Ref<NSString>& keyPath, const Ref<NSString>& basePath);
    // "a.b.c..d" is "a.b.d", "a..b" is "b"; a path that begins with ".." fails an assertion.
    Ref<NSString> resolvedKeyPathForKeyPath(const Ref<NSString>& keyPath);
    // The path without its last component; "" without a separator or for nil.
    Ref<NSString> keyPathForParentObjectOfKeyPath(const Ref<NSString>& keyPath);

    // Defaults inheritance.
    Ref<NSDictionary> dictionaryByReferencingDefaults(const Id& dictionary);
    Id objectByReferencingDefaultsInObjectAtKeyPath(const Id& object, const Ref<NSString>& keyPath);
    Ref<NSDictionary> dictionaryByReferencingDefaultsInDictionaryAtKeyPath(const Id& dictionary,
                                                                           const Ref<NSString>& keyPath);
    Ref<NSArray> arrayByReferencingDefaultsInArrayAtKeyPath(const Id& array, const Ref<NSString>& keyPath);

    // Reference replacement.
    Id objectByReplacingInternalReferencesInObjectAtKeyPath(const Id& object, const Ref<NSString>& keyPath);
    Ref<NSString> stringByReplacingInternalReferencesInStringAtKeyPath(const Ref<NSString>& string,
                                                                       const Ref<NSString>& keyPath);
    Ref<NSDictionary> dictionaryByReplacingInternalReferencesInDictionaryAtKeyPath(const Ref<NSDictionary>& dictionary,
                                                                                   const Ref<NSString>& keyPath);
    Ref<NSArray> arrayByReplacingInternalReferencesInArrayAtKeyPath(const Ref<NSArray>& array,
                                                                    const Ref<NSString>& keyPath);

    bool useDefaultsReferences() const { return useDefaultsReferences_; }
    void setUseDefaultsReferences(bool value) { useDefaultsReferences_ = value; }
    bool useInternalReferences() const { return useInternalReferences_; }
    void setUseInternalReferences(bool value) { useInternalReferences_ = value; }
    bool returnNilObjects() const { return returnNilObjects_; }
    void setReturnNilObjects(bool value) { returnNilObjects_ = value; }

    // The string at the path names a file of the bundle: it is replaced by that file's full path. A value
    // that is not a string raises KInvalidArgumentException for "keyPath"; a file that the bundle does
    // not hold is reported and the value left as it is; a name that a merge took away names nothing, and
    // nothing is done.
    void NSBundle_convertBundleFileNameAtKeyPathToFilePathInBundle(const Ref<NSString>& keyPath,
                                                                   const Ref<NSBundle>& bundle);

protected:
    KAFConfig() = default;

private:
    // Hands the value to the dictionary value converter under the type's name; what the conversion raises
    // is logged with the key path and answers nil.
    Id convertValueToValueOfType(const Id& value, const Ref<NSString>& typeName,
                                 const Ref<NSString>& keyPath);
    // objectForKeyPath without the guards of a merged configuration: the read as the flags make it.
    Id resolvedObjectForKeyPath(const Ref<NSString>& keyPath);
    // The outermost read once a remote configuration is merged (see objectForKeyPath).
    Id objectForKeyPathAfterMerge(const Ref<NSString>& keyPath);
    // Whether a merge took away the setting at the path: the shipped configuration has it and the merged
    // one has not (outside a read of references or of the shipped configuration).
    bool isTakenAwayByMerge(const Ref<NSString>& keyPath);
    // Whether the path names a setting of a component that a merge switched on.
    bool isSettingOfComponentSwitchedOnByMerge(const Ref<NSString>& keyPath);
    Ref<KDictionaryFastAccessor> shippedAccessor();
    // Logs what a read after a merge met, its format filled with the key path, once per path.
    void logMergedRead(const Ref<NSString>& keyPath, const char* what);
    Ref<NSData> decipherConfiguration(const Ref<NSData>& data, Ref<NSError>* error);
    Ref<NSString> infoDictionaryText(const Ref<NSString>& key);
    // Reports a configuration error once per outermost read.
    void reportConfigurationError(const Ref<NSString>& text);
    // Counts what the current read expands; false, with the configuration error reported, once that
    // passes kMaximumExpandedLength.
    bool expand(NSUInteger length, const Ref<NSString>& keyPath);

    Ref<KDictionaryFastAccessor> fileDictionaryAccessor_;
    // The configuration as loaded with the launch values, kept apart for the check of remote ones, and
    // its reader.
    Ref<NSDictionary> shippedConfiguration_;
    Ref<KDictionaryFastAccessor> shippedAccessor_;
    // Whether a remote configuration was merged; whether the read under way is of the shipped one.
    bool merged_ = false;
    // What the remote configurations merged take of the server's answers' memory.
    ResourceBudget::Charge mergedCharge_;
    bool readingShipped_ = false;
    // Whether the last outermost read failed on a configuration error of its references.
    bool lastReadFailed_ = false;
    std::unordered_set<std::string> loggedMergedReads_;
    bool useDefaultsReferences_ = false;
    bool useInternalReferences_ = false;
    bool returnNilObjects_ = false;
    int referenceDepth_ = 0;
    bool referenceFailed_ = false;
    NSUInteger expandedLength_ = 0;
    // The values that the read under way has resolved, by path, with what resolving each expanded.
    struct ResolvedRead {
        Id value;
        NSUInteger expanded;
    };
    std::unordered_map<std::string, ResolvedRead> resolvedReads_;
};

#pragma once
// The user's defaults: a dictionary of property-list values kept in the application's home as
// Library/Preferences/<bundle identifier>.plist, read on first use and written by synchronize. The file
// is a kept file (KeptFile.h): read within kNSUserDefaultsFileLimit, set aside when it is no property
// list of a dictionary, and replaced whole by each write.

#include <cstddef>
#include <mutex>

#include "Platform/Foundation/NSDictionary.h"

// The most bytes of the defaults' file: far above what an application keeps in its defaults.
inline constexpr size_t kNSUserDefaultsFileLimit = size_t(16) << 20;

class NSUserDefaults : public NSObject {
    K_CLASS(NSUserDefaults, NSObject)

    static Ref<NSUserDefaults> standardUserDefaults();
    // Forgets the shared instance without writing it; the next call reads the file again (tests, or
    // after the home changed).
    static void resetStandardUserDefaults();

    Id objectForKey(const Ref<NSString>& key);
    // A nil value removes the key. A value that is not a property list raises NSInvalidArgumentException.
    void setObjectForKey(const Id& value, const Ref<NSString>& key);
    void removeObjectForKey(const Ref<NSString>& key);
    Ref<NSDictionary> dictionaryRepresentation();
    // Writes the values to the file when they changed since the last write; NO when writing failed (a
    // log line; the previous file is left whole and the values are written at the next call). A file that
    // could not be read before is read first, under the values set meanwhile; while it still cannot be
    // read nothing is written, so that it is never replaced unread.
    bool synchronize();

    // The file in which the values are kept.
    Ref<NSString> filePath() const { return filePath_; }

protected:
    NSUserDefaults() = default;

private:
    void load();
    // Reads the kept file under the values set meanwhile, which stay; false when it cannot be read now.
    bool readKeptValues();
    std::mutex mutex_;
    Ref<NSString> filePath_;
    Ref<NSMutableDictionary> values_;
    bool dirty_ = false;
    // The kept file could not be read when last tried (KeptFile::read's `unavailable`).
    bool keptFileUnread_ = false;
};

/*
 * Keeps one shared defaults object, loads its dictionary from the kept file on first access and
 * writes it back on synchronize. standardUserDefaults names the file after the bundle identifier,
 * or after the program's short name when there is none or it holds "/". Every accessor takes the
 * instance mutex and calls load first. Setting or removing a key marks the values dirty, and
 * synchronize writes a binary property list only while they are dirty. A file that could not be
 * read earlier is read again before any write, so its contents are never replaced unread.
 */
#include "Platform/Foundation/NSUserDefaults.h"

#include "Platform/Foundation/FoundationClasses.h"
#include "Platform/Foundation/KeptFile.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/System/ApplicationHome.h"

K_DEFINE_CLASS(NSUserDefaults)

// The folder of the user defaults' files.
constexpr ApplicationHome::KeptPlace kPreferencesFolder("Library/Preferences");

namespace {

struct Shared {
    std::mutex mutex;
    Ref<NSUserDefaults> defaults;
};

Shared& shared() {
    // Allocated and never destroyed, so calls made during static destruction still find the mutex
    // and instance.
    static Shared* instance = new Shared;
    return *instance;
}

}  // namespace

Ref<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    if (!s.defaults) {
        auto defaults = make<NSUserDefaults>();
        Ref<NSString> identifier = NSBundle::mainBundle()->bundleIdentifier();
        // A "/" in the identifier would reach into a subfolder. An empty or nil identifier falls
        // back to the invocation name, so "demo" gives demo.plist in the preferences folder.
        std::string name = identifier && identifier->length() > 0 && !identifier->containsString("/")
                               ? identifier->utf8()
                               : std::string(program_invocation_short_name);
        defaults->filePath_ = ns(kPreferencesFolder.path() + "/" + name + ".plist");
        s.defaults = defaults;
    }
    return s.defaults;
}

void NSUserDefaults::resetStandardUserDefaults() {
    Shared& s = shared();
    std::lock_guard lock(s.mutex);
    // Only the shared reference is dropped, with no write; anyone still holding the old instance
    // keeps using it.
    s.defaults = nullptr;
}

namespace {
KeptFile userDefaultsFile(const Ref<NSString>& path) {
    return KeptFile(path->utf8(), kNSUserDefaultsFileLimit, "User defaults");
}
}  // namespace

void NSUserDefaults::load() {
    // A set values_ means loading was tried, even when the read failed. A failed read is retried
    // only by synchronize, through keptFileUnread_.
    if (values_) return;
    values_ = NSMutableDictionary::dictionary();
    readKeptValues();
}

bool NSUserDefaults::readKeptValues() {
    KeptFile file = userDefaultsFile(filePath_);
    Ref<NSData> data = file.read(&keptFileUnread_);
    // No data while the file is not unavailable (such as no file yet) counts as read. An
    // unavailable file gives false, so synchronize holds off.
    if (!data) return !keptFileUnread_;
    auto stored = as<NSDictionary>(
        NSPropertyListSerialization::propertyListWithData(data, NSPropertyListMutableContainers, nullptr, nullptr));
    if (!stored) {
        // A file holding anything else is moved aside and counts as read, so the next write
        // replaces it.
        file.setAside("it is not a property list of a dictionary");
        return true;
    }
    Ref<NSMutableDictionary> values = NSMutableDictionary::dictionaryWithDictionary(stored);
    // The file's entries are the base and the in-memory ones are laid over them, so values set
    // before the read win.
    values->addEntriesFromDictionary(values_);
    values_ = values;
    return true;
}

Id NSUserDefaults::objectForKey(const Ref<NSString>& key) {
    if (!key) return nullptr;
    std::lock_guard lock(mutex_);
    load();
    return values_->objectForKey(key);
}

void NSUserDefaults::setObjectForKey(const Id& value, const Ref<NSString>& key) {
    if (!key) return;
    // Checked before the lock is taken, so the exception leaves the values and the dirty flag
    // untouched.
    if (value && !NSPropertyListSerialization::propertyListIsValidForFormat(value, NSPropertyListBinaryFormat_v1_0)) {
        throw NSException(NSInvalidArgumentException,
                          "Attempt to insert non-property list object " + NSLogDescription(value)->utf8() +
                              " for key " + NSLogDescription(key)->utf8());
    }
    std::lock_guard lock(mutex_);
    load();
    if (value) {
        values_->setObjectForKey(value->copy(), key);
    } else {
        values_->removeObjectForKey(key);
    }
    // Set even when the removed key was absent, so the next synchronize writes.
    dirty_ = true;
}

void NSUserDefaults::removeObjectForKey(const Ref<NSString>& key) { setObjectForKey(nullptr, key); }

Ref<NSDictionary> NSUserDefaults::dictionaryRepresentation() {
    std::lock_guard lock(mutex_);
    load();
    // A new dictionary of the current entries; later sets and removals do not show in it.
    return NSDictionary::dictionaryWithDictionary(values_);
}

bool NSUserDefaults::synchronize() {
    std::lock_guard lock(mutex_);
    // With nothing changed since the last write, the file is not touched at all, even while it is
    // still unread.
    if (!dirty_) return true;
    // While the file stays unavailable, dirty_ stays set, so the next call tries again.
    if (keptFileUnread_ && !readKeptValues()) return false;
    Ref<NSError> error;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList(values_, NSPropertyListBinaryFormat_v1_0, &error);
    if (!data) {
        NSLog("User defaults cannot be written: %@", error ? error->localizedDescription() : nullptr);
        return false;
    }
    // A failed write also leaves dirty_ set for a retry at the next call.
    if (!userDefaultsFile(filePath_).write(data)) return false;
    dirty_ = false;
    return true;
}

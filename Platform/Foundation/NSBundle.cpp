/*
 * Locates an application's resource folder and answers paths, URLs and Info.plist values inside
 * it. A process-wide main bundle is built lazily under a mutex from the executable's location, and
 * can be replaced or reset with setMainBundle. Other bundles come from bundleWithPath, which
 * accepts only existing folders. Every lookup works from the one normalized folder path held in
 * path_, and the Info.plist is parsed on first request and then kept.
 */
#include "Platform/Foundation/NSBundle.h"

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <system_error>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

const Ref<NSString> kCFBundleNameKey = ns("CFBundleName");
const Ref<NSString> kCFBundleIdentifierKey = ns("CFBundleIdentifier");
const Ref<NSString> kCFBundleVersionKey = ns("CFBundleVersion");

K_DEFINE_CLASS(NSBundle)

namespace {

struct MainBundle {
    std::mutex mutex;
    Ref<NSBundle> bundle;
};

MainBundle& mainBundleState() {
    // Allocated once and never deleted, so the state is never destroyed and stays valid for the
    // life of the process.
    static MainBundle* instance = new MainBundle;
    return *instance;
}

// "Resources" beside the executable when it exists, else the executable's folder.
std::string defaultMainBundlePath() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, the current working directory takes the place of the
    // executable's folder.
    std::filesystem::path folder = error ? std::filesystem::current_path(error) : executable.parent_path();
    if (std::filesystem::is_directory(folder / "Resources", error)) return (folder / "Resources").string();
    return folder.string();
}

}  // namespace

Ref<NSBundle> NSBundle::mainBundle() {
    MainBundle& state = mainBundleState();
    std::lock_guard lock(state.mutex);
    // The default is built on the first call, and again on the first call after
    // setMainBundle(nullptr). Later calls return that same object.
    if (!state.bundle) {
        state.bundle = make<NSBundle>();
        state.bundle->path_ = ns(defaultMainBundlePath());
    }
    return state.bundle;
}

void NSBundle::setMainBundle(const Ref<NSBundle>& bundle) {
    MainBundle& state = mainBundleState();
    std::lock_guard lock(state.mutex);
    state.bundle = bundle;
}

Ref<NSBundle> NSBundle::bundleWithPath(const Ref<NSString>& path) {
    if (!path) return nullptr;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path->utf8(), error);
    // A path that cannot be made absolute, a missing path or a plain file all yield nullptr rather
    // than a bundle.
    if (error || !std::filesystem::is_directory(absolute, error)) return nullptr;
    auto bundle = make<NSBundle>();
    // Normalizes, then strips trailing slashes except for a lone "/", so "/app/res/" and
    // "/app/res" give the same path_.
    std::string text = absolute.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    bundle->path_ = ns(text);
    return bundle;
}

Ref<NSURL> NSBundle::bundleURL() const { return NSURL::fileURLWithPathIsDirectory(path_, true); }

Ref<NSDictionary> NSBundle::infoDictionary() const {
    if (!infoDictionary_) {
        infoDictionary_ = as<NSDictionary>(
            NSPropertyListSerialization::propertyListWithContentsOfFile(path_->stringByAppendingPathComponent("Info.plist")));
        // A missing, unreadable or non-dictionary Info.plist is stored as an empty dictionary. The
        // file is then not read again, and callers never get nullptr.
        if (!infoDictionary_) infoDictionary_ = NSDictionary::dictionary();
    }
    return infoDictionary_;
}

Id NSBundle::objectForInfoDictionaryKey(const Ref<NSString>& key) const {
    return key ? infoDictionary()->objectForKey(key) : nullptr;
}

Ref<NSString> NSBundle::bundleIdentifier() const { return as<NSString>(objectForInfoDictionaryKey(kCFBundleIdentifierKey)); }

Ref<NSString> NSBundle::pathForResourceOfType(const Ref<NSString>& name, const Ref<NSString>& type) const {
    if (!name || name->length() == 0) return nullptr;
    std::string file = name->utf8();
    // A type with or without its dot gives the same name: "icon" with "png" or ".png" becomes
    // "icon.png".
    if (type && type->length() > 0) file += (type->hasPrefix(".") ? "" : ".") + type->utf8();
    // Resources are found inside the bundle only.
    std::filesystem::path relative = std::filesystem::path(file).lexically_normal();
    // After normalization "a/../../x" becomes "../x" and is refused, as is any absolute name, so
    // the joined path stays textually under path_.
    if (relative.is_absolute() || relative.empty() || *relative.begin() == "..") return nullptr;
    std::string path = path_->utf8() + "/" + relative.string();
    std::error_code error;
    // Folders and missing entries answer nullptr; only regular files count.
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    return ns(path);
}

Ref<NSURL> NSBundle::URLForResourceWithExtension(const Ref<NSString>& name, const Ref<NSString>& extension) const {
    Ref<NSString> path = pathForResourceOfType(name, extension);
    return path ? NSURL::fileURLWithPath(path) : nullptr;
}

Ref<NSString> NSBundle::description() const {
    return NSString::stringWithFormat("NSBundle <%@> (loaded)", path_);
}

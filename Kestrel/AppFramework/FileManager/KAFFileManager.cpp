/*
 * Provides the application's standard folders as file URLs, makes unique temporary files, and
 * empties the temporary folder. Folder URLs come from NSSearchPathForDirectoriesInDomains or
 * NSTemporaryDirectory, and every removal goes through systemFileManager. At initialisation the
 * component observes KAFDeviceLoginDidEndNotification from any sender. deviceLoginDidEnd keeps
 * only the context's own device login, and checkDeleteContentsOfTemporaryDirectory then reads the
 * configuration switch before emptying the folder, which logs a failure rather than returning it.
 */
#include "Kestrel/AppFramework/FileManager/KAFFileManager.h"

#include <stdlib.h>
#include <unistd.h>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Categories/NSArray+KNSArrayEnhancements.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

K_DEFINE_CLASS(KAFFileManager)

namespace {
// Built once when the program loads, so each notification reads the configuration under the same
// key path without building it again.
const Ref<NSString> kDeleteOnDeviceLoginDidEnd = KAFFileManager::settingKeyPath(
    KAFFileManager::componentName(), "deleteContentsOfTemporaryDirectoryOnDeviceLoginDidEnd");
}  // namespace

void KAFFileManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    KAFLogMethodCall(this, "initWithContext:");
    // Any sender is heard here; the handler acts for the device login component only, whenever that
    // component is made.
    context->notificationCenter()->addObserver(self<KAFFileManager>(), &KAFFileManager::deviceLoginDidEnd,
                                               KAFDeviceLoginDidEndNotification, nullptr);
}

// The observer was added to the context's notification center, so it is removed there; when the
// context is already gone the step is skipped.
KAFFileManager::~KAFFileManager() {
    if (auto ctx = context()) ctx->notificationCenter()->removeObserver(this);
}

Ref<NSURL> KAFFileManager::directoryURL(NSSearchPathDirectory directory) {
    // The user domain's first search path, with the tilde expanded; an empty list gives nil from
    // firstObject, a non-string gives nil from as, and either way the URL is nil.
    auto path = as<NSString>(NSSearchPathForDirectoriesInDomains(directory, NSUserDomainMask, true)->firstObject());
    return path ? NSURL::fileURLWithPathIsDirectory(path, true) : nullptr;
}

Ref<NSURL> KAFFileManager::temporaryDirectoryURL() {
    KAFLogMethodCall(this, "temporaryDirectoryURL");
    return NSURL::fileURLWithPathIsDirectory(NSTemporaryDirectory(), true);
}

Ref<NSURL> KAFFileManager::libraryDirectoryURL() {
    KAFLogMethodCall(this, "libraryDirectoryURL");
    return directoryURL(NSLibraryDirectory);
}

Ref<NSURL> KAFFileManager::cachesDirectoryURL() {
    KAFLogMethodCall(this, "cachesDirectoryURL");
    return directoryURL(NSCachesDirectory);
}

Ref<NSURL> KAFFileManager::documentDirectoryURL() {
    KAFLogMethodCall(this, "documentDirectoryURL");
    return directoryURL(NSDocumentDirectory);
}

Ref<NSURL> KAFFileManager::documentInboxDirectoryURL() {
    KAFLogMethodCall(this, "documentInboxDirectoryURL");
    Ref<NSURL> documents = directoryURL(NSDocumentDirectory);
    // Inbox is appended to the document folder's path; the URL names the folder but does not make
    // it.
    return NSURL::fileURLWithPathIsDirectory(documents->path()->stringByAppendingPathComponent("Inbox"), true);
}

Ref<NSURL> KAFFileManager::temporaryFileURLWithBasename(const Ref<NSString>& basename) {
    KAFLogMethodCall(this, "temporaryFileURLWithBasename:");
    return NSURL::fileURLWithPathIsDirectory(NSTemporaryDirectory()->stringByAppendingPathComponent(basename), false);
}

Ref<NSURL> KAFFileManager::tempfileURL() {
    KAFLogMethodCall(this, "tempfileURL");
    Ref<NSString> templatePath = NSTemporaryDirectory()->stringByAppendingPathComponent("myapptempfile.XXXXXX");
    std::string path = templatePath->utf8();
    // mkstemp overwrites the six X's in the buffer in place with a unique suffix and creates and
    // opens the file, returning its descriptor or -1, so the buffer holds the real name
    // afterwards.
    int file = ::mkstemp(path.data());
    K_ASSERT(file >= 0, NSString::stringWithFormat("Could not create tempfile: %@", templatePath)->utf8());
    ::close(file);
    // The descriptor is already closed, so the caller gets only the name of an empty file that
    // stays on disk until something removes it.
    return NSURL::fileURLWithPathIsDirectory(ns(path), false);
}

bool KAFFileManager::deleteContentsOfDirectoryAtURLError(const Ref<NSURL>& url, Ref<NSError>* error) {
    KAFLogMethodCall(this, "deleteContentsOfDirectoryAtURL:error:");
    KAFLogMessage(this, NSString::stringWithFormat("%@", url), NSArray::array(), ns(6));
    Ref<NSFileManager> files = systemFileManager();
    // A nil listing means the folder could not be read; the callee fills error, and nothing has
    // been removed yet.
    Ref<NSArray> items = files->contentsOfDirectoryAtURL(url, error);
    if (!items) return false;
    for (const Id& item : *items) {
        // Each listed item is removed whole, subfolders included; the first failure stops the loop
        // and leaves the later items in place.
        if (!files->removeItemAtURL(as<NSURL>(item), error)) return false;
    }
    return true;
}

void KAFFileManager::deleteContentsOfTemporaryDirectory() {
    KAFLogMethodCall(this, "deleteContentsOfTemporaryDirectory");
    Ref<NSError> error;
    // The folder is the home's, and the machine decides whether it can be listed and emptied (a read-only
    // home, no descriptor left): what stays is logged and left for the next time.
    if (deleteContentsOfDirectoryAtURLError(temporaryDirectoryURL(), &error)) return;
    KAFLogMessage(this,
                  NSString::stringWithFormat("The temporary folder was not emptied: %@",
                                             error ? error->localizedDescription() : nullptr),
                  NSArray::array(), ns(3));
}

void KAFFileManager::checkDeleteContentsOfTemporaryDirectory() {
    KAFLogMethodCall(this, "checkDeleteContentsOfTemporaryDirectory");
    Ref<KAFContext> ctx = context();
    // Nothing happens once the context is gone or the switch is off, so a direct call obeys the
    // same setting as the notification.
    if (ctx && ctx->config()->BOOLForKeyPath(kDeleteOnDeviceLoginDidEnd)) deleteContentsOfTemporaryDirectory();
}

void KAFFileManager::deviceLoginDidEnd(const Ref<NSNotification>& notification) {
    Ref<KAFContext> ctx = context();
    if (!ctx || !notification->object()) return;
    // existingComponent only looks the component up, so hearing the notification never makes the
    // device login; a sender other than that component is ignored.
    if (notification->object() != ctx->existingComponent(KAFComponentDeviceLogin)) return;
    checkDeleteContentsOfTemporaryDirectory();
}

#pragma once
// The file manager component ("fileManager"): the application's standard folders as file URLs, new
// unique temporary files, and the clean-up of the temporary folder. The temporary folder is the
// application's own tmp in its home, never the system's shared one.
//
// The clean-up runs when the device login component posts KAFDeviceLoginDidEndNotification and
// "KAF.context.components.fileManager.deleteContentsOfTemporaryDirectoryOnDeviceLoginDidEnd" is true.
// Registering for it does not make the device login component.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSString.h"

class KAFFileManager : public KAFContextComponent {
    K_CLASS(KAFFileManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("fileManager"); }
    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFFileManager() override;

    Ref<NSURL> temporaryDirectoryURL();
    Ref<NSURL> libraryDirectoryURL();
    Ref<NSURL> cachesDirectoryURL();
    Ref<NSURL> documentDirectoryURL();
    Ref<NSURL> documentInboxDirectoryURL();
    // The temporary folder's URL with that file name (the file is not made).
    Ref<NSURL> temporaryFileURLWithBasename(const Ref<NSString>& basename);
    // A new, empty file with a unique name in the temporary folder. Fails the assertion "Could not
    // create tempfile: %@" when it cannot be made.
    Ref<NSURL> tempfileURL();
    // Removes each item of the folder in turn; NO with the error of the listing or of the first removal
    // that fails (the items before it are gone).
    bool deleteContentsOfDirectoryAtURLError(const Ref<NSURL>& url, Ref<NSError>* error = nullptr);
    // Empties the temporary folder; a failure is logged (level 3) with the error's description, and what
    // could not be removed stays.
    void deleteContentsOfTemporaryDirectory();
    // Empties the temporary folder when the configuration asks for it.
    void checkDeleteContentsOfTemporaryDirectory();
    // The platform's file manager through which files are removed; a subclass may give another.
    virtual Ref<NSFileManager> systemFileManager() { return NSFileManager::defaultManager(); }

    // Observer of KAFDeviceLoginDidEndNotification: the clean-up, when the sender is the context's
    // device login component.
    void deviceLoginDidEnd(const Ref<NSNotification>& notification);

protected:
    KAFFileManager() = default;

private:
    Ref<NSURL> directoryURL(NSSearchPathDirectory directory);
};

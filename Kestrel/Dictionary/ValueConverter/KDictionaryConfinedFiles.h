#pragma once
// Files that configuration names, confined to the places the application may use.
//
// Configuration is merged from the application's server, so a path or file URL in it is outside input:
// left alone it could make the program upload any readable file or write anywhere on disk. Every
// converter that reads or writes a file a description names (request bodies and downloads, the download
// cache, sounds, recordings, images from file URLs) goes through these functions rather than checking
// on its own, so that one rule, with links and ".." resolved, holds wherever a description becomes an
// object, whatever the configuration's source. Resources found through the bundle's own lookup (images
// and sounds named by configuration) do not come here.

#include "Platform/Foundation/NSObject.h"

enum class KDictionaryFileAccess {
    Reading,    // inside the application's home or the main bundle
    Writing,    // inside the application's home only
    // As Writing, but a recorder's own file, kept for the user, may be named again: by a recorder, and by
    // the file URL that names where it records.
    Recording,
    // Read to be sent to a server: only from the places that hold nothing of the user's, the main bundle
    // and the home's Library/Caches. What the user made (recordings, documents, anything in tmp) is not
    // sent because outside input names it.
    Sending,
};

// The real path of the file that the setting names (absolute, "~"-prefixed or relative to the home), as
// ApplicationHome::resolvedPathInside resolves it, when it lies where the access allows and is none of
// the places that the application keeps for itself (ApplicationHome::isKeptPath, each declared by its
// owner as an ApplicationHome::KeptPlace, or a recording declared by its recorder: its user defaults,
// identifiers, keychain, store, log files, the person's address book, photos, mail and recordings, ...
// neither read nor replaced, for any access but a recorder's of its own recording). nil otherwise, with a
// log line naming the setting and, when asked, an error saying the same.
Ref<NSString> KDictionaryConfinedFilePath(const Ref<NSString>& path, KDictionaryFileAccess access, const char* setting,
                                          Ref<NSError>* error = nullptr);
// A file URL as the file URL of its confined path (nil when refused); any other URL, and nil, as it is.
Ref<NSURL> KDictionaryConfinedURL(const Ref<NSURL>& url, KDictionaryFileAccess access, const char* setting,
                                  Ref<NSError>* error = nullptr);

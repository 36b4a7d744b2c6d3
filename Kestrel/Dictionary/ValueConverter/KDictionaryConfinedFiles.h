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
//
// What a file is named for decides where it may lie. A file that outside input has written, moved or
// deleted is either new or one that outside input made before for the same use: the places in which
// downloads and caches write hold nothing of the user's (Library/Caches, and tmp, the scratch folder that
// the application empties at each launch), and a recorder makes a new file or records over its own. What
// is sent is read only where the user's files never are, so nothing of the user's is changed, moved or
// sent because the server named it.

#include "Platform/Foundation/NSObject.h"

enum class KDictionaryFileAccess {
    Reading,  // inside the application's home or the main bundle
    // A location named before its use is known (a "~/" file URL, which a player reads and a recorder
    // writes): inside the application's home, a recorder's own file included. Whoever uses it confines it
    // again for that use.
    Locating,
    // A download's destination and its temporary file, which the download writes, appends to and renames:
    // inside the home's Library/Caches only.
    Downloading,
    // A download cache's storage, which the cache writes and clears: inside the home's Library/Caches or
    // its tmp, and neither inside a recorder's file nor holding one.
    CacheStorage,
    // A recorder's file, which the recorder makes, records over and may delete: anything in the home's tmp
    // (outside a download cache's storage), a new file in its Documents or Library, or a file that a
    // recorder declared in this run (ApplicationHome::declareRecording). Never in Library/Caches, from
    // which files may be sent, and never an existing file elsewhere.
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
// log line "<setting>: the file <path> is refused: <why>" and, when asked, an error saying the same.
// A storage that CacheStorage allows is remembered for the rest of the run, so that no recorder records
// inside it afterwards.
Ref<NSString> KDictionaryConfinedFilePath(const Ref<NSString>& path, KDictionaryFileAccess access, const char* setting,
                                          Ref<NSError>* error = nullptr);
// A file URL as the file URL of its confined path (nil when refused); any other URL, and nil, as it is.
Ref<NSURL> KDictionaryConfinedURL(const Ref<NSURL>& url, KDictionaryFileAccess access, const char* setting,
                                  Ref<NSError>* error = nullptr);

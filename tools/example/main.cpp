// Loads a property list and prints the values found at key paths.
//   kestrel-example [file.plist [key.path ...]]
// Without arguments it reads the sample next to the program and a few of its paths.

#include <cstdio>
#include <string>
#include <vector>

#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Platform/Foundation/FoundationClasses.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"

int main(int argc, char** argv) {
    // Registration comes first, before any of the Foundation calls below.
    registerFoundationClasses();
    std::string program = argv[0];
    // This keeps everything up to and including the last '/'. When argv[0] has no slash, npos + 1
    // wraps to 0, so the sample is looked for in the current directory.
    std::string folder = program.substr(0, program.find_last_of('/') + 1);
    auto path = ns(argc > 1 ? std::string(argv[1]) : folder + "sample.plist");
    // std::min keeps the start within the arguments when only the program name is given, which
    // makes the list empty rather than an invalid range.
    std::vector<std::string> keyPaths(argv + std::min(argc, 2), argv + argc);
    if (keyPaths.empty()) {
        keyPaths = {"KAF.application.name", "KAF.context.components.log.logLevel",
                    "KAF.context.preloadComponents.components", "App.model.moods.0.title", "App.model.missing"};
    }

    Ref<NSError> error;
    auto data = NSData::dataWithContentsOfFile(path, &error);
    // The mutable-containers option asks for mutable dictionaries. as<NSMutableDictionary> yields
    // null when the root is of another type, and the check below reports that.
    auto root = data ? as<NSMutableDictionary>(NSPropertyListSerialization::propertyListWithData(
                           data, NSPropertyListMutableContainers, nullptr, &error))
                     : nullptr;
    if (!root) {
        std::fprintf(stderr, "%s: cannot read a dictionary from %s: %s\n", argv[0], path->UTF8String(),
                     error ? error->localizedDescription()->UTF8String() : "the root is not a dictionary");
        return 1;
    }
    auto accessor = KDictionaryFastAccessor::accessorWithDictionary(root);
    for (const std::string& keyPath : keyPaths) {
        Id value = accessor->objectForKeyPath(ns(keyPath));
        // A key path that finds nothing prints "(null)" rather than handing a null description to
        // printf.
        std::printf("%s = %s\n", keyPath.c_str(), value ? value->description()->UTF8String() : "(null)");
    }
    return 0;
}

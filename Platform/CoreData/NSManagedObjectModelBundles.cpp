// The merged model of the model files that bundles hold.
#include "Platform/CoreData/NSManagedObjectModel.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

namespace {

// This is compared with path::extension, which includes the leading dot.
constexpr const char* kModelExtension = ".datamodel";

}  // namespace

Ref<NSManagedObjectModel> NSManagedObjectModel::mergedModelFromBundles(const Ref<NSArray>& bundles) {
    Ref<NSManagedObjectModel> merged = model();
    // Without bundles, only the main bundle is searched.
    Ref<NSArray> searched = bundles ? bundles : NSArray::arrayWithObject(NSBundle::mainBundle());
    for (const Id& object : *searched) {
        auto bundle = as<NSBundle>(object);
        // Entries that are not bundles, and bundles without a resource path, are skipped.
        if (!bundle || !bundle->resourcePath()) continue;
        std::vector<std::filesystem::path> files;
        std::error_code error;
        // The error_code forms never throw: a directory that cannot be read ends the scan, and the
        // files already found are kept.
        for (std::filesystem::directory_iterator it(bundle->resourcePath()->utf8(), error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().extension() == kModelExtension && it->is_regular_file(error)) files.push_back(it->path());
        }
        // Files are sorted so they merge in the same order on each run. Of a.datamodel and
        // b.datamodel that both name Person, a is merged and b is left out.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            Ref<NSError> readError;
            Ref<NSManagedObjectModel> part =
                modelWithContentsOfURL(NSURL::fileURLWithPath(NSString::fromUTF8(file.string())), &readError);
            if (!part) {
                NSLog("The model %s is left out: %@", file.c_str(), readError ? readError->localizedDescription() : nullptr);
                continue;
            }
            bool clash = false;
            for (const auto& [name, entity] : *part->entitiesByName()) clash = clash || merged->entitiesByName()->objectForKey(name);
            // One clash leaves out the whole file, not just the clashing entity.
            if (clash) {
                NSLog("The model %s is left out: it names an entity that another model names", file.c_str());
                continue;
            }
            // No clash remains here and the names within one part differ, so each addEntity
            // succeeds.
            for (const auto& [name, entity] : *part->entitiesByName()) merged->addEntity(as<NSEntityDescription>(entity));
        }
    }
    return merged;
}

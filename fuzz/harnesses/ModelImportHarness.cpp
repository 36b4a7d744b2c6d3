// JSON imported by the data model: an answer either inserts its whole graph, which saves and reads back
// with the root's values, or inserts nothing and gives an error.
#include <filesystem>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzDataModel.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Model/KAFModel.h"
#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSFetchRequest.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/Foundation/Foundation.h"

namespace {

// Name given to every failure this harness reports.
constexpr const char* kModelImportName = "model_import";
// The static model is rebuilt, with its store emptied, once every 256 runs. Graphs saved by
// earlier inputs therefore pile up in one store for at most that many runs.
constexpr int kRunsPerContext = 256;

// A shared context whose model component reads the person model from a bundle of its own, made anew
// every few hundred runs with an empty store. The main bundle is the previous one again afterwards.
Ref<KAFModel> freshModel() {
    // create_directories leaves an existing folder alone, so each rebuild reuses the same bundle
    // path and overwrites its files.
    const std::string bundle = fuzzFolder() + "/model-bundle";
    std::filesystem::create_directories(bundle);
    // Every component is named, off but the model, as the context reads them all.
    auto components = NSMutableDictionary::dictionary();
    // Every component index gets an entry with empty dependencies. Only the one whose name equals
    // "model" is enabled.
    for (size_t i = 0; i < KAFComponentCount; ++i) {
        Ref<NSString> name = KAFContext::componentNameAtIndex(static_cast<KAFComponentIndex>(i));
        components->setObjectForKey(nsdict({{"enabled", name->isEqualToString("model")}, {"dependencies", nsarray({})}}), name);
    }
    // Adds three reference flags, all false, to the entry the loop made for the component named
    // "config". This relies on "config" being one of the component names.
    as<NSMutableDictionary>(components->objectForKey("config"))
        ->addEntriesFromDictionary(nsdict({{"useDefaultsReferences", false},
                                           {"useInternalReferences", false},
                                           {"returnNilObjects", false}}));
    // The components go under KAF.context. Preloading is off, so only what is asked for is built.
    auto configuration = nsdict(
        {{"KAF", nsdict({{"application", nsdict({{"identifier", "fuzz.import"}})},
                         {"context", nsdict({{"components", components},
                                             {"preloadComponents", nsdict({{"enabled", false}})}})}})}});
    // The three writes are joined with &&, so the first failed write skips the rest and the whole
    // rebuild ends in fuzzFailure.
    bool written = NSPropertyListSerialization::writePropertyListToFile(
                       nsdict({{"CFBundleIdentifier", "fuzz.import"}}), ns(bundle + "/Info.plist"),
                       NSPropertyListXMLFormat_v1_0, true) &&
                   NSPropertyListSerialization::writePropertyListToFile(configuration, ns(bundle + "/configuration.plist"),
                                                                        NSPropertyListXMLFormat_v1_0, true) &&
                   NSPropertyListSerialization::writePropertyListToFile(
                       fuzzPersonModelDescription(), ns(bundle + "/Person.datamodel"), NSPropertyListXMLFormat_v1_0, true);
    if (!written) fuzzFailure(kModelImportName, "the bundle cannot be written");
    // The main bundle is swapped only around the context reset, so the new shared context reads
    // this bundle's configuration and person model. The previous bundle is restored before
    // returning.
    Ref<NSBundle> previous = NSBundle::mainBundle();
    NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(bundle)));
    // Discards the earlier shared context, so the model it held is not reused.
    KAFContext::resetSharedContext();
    Ref<KAFModel> model = KAFContext::sharedContext()->model();
    if (!model) fuzzFailure(kModelImportName, "no model component");
    // Deletes the database named after the bundle identifier before the managed object context is
    // requested below, so each new context starts from an empty store.
    fuzzRemoveDatabase(model->applicationDocumentsDirectoryURL()->path()->utf8() + "/fuzz.import.sqlite");
    if (!model->managedObjectContext()) fuzzFailure(kModelImportName, "no context");
    NSBundle::setMainBundle(previous);
    return model;
}

}  // namespace

int fuzzModelImport(const uint8_t* data, size_t size) {
    // The model and the run counter survive across calls.
    static Ref<KAFModel> model;
    static int runs = 0;
    // On the first call the model is null, so the increment is skipped and runs stays 0. Calls 2
    // to 257 raise runs from 1 to 256, and the 257th call rebuilds: 256 runs per context.
    if (!model || ++runs % kRunsPerContext == 0) {
        // Drops the held model before a new one is built.
        model.reset();
        model = freshModel();
    }
    // Input that is not JSON, or whose top level is not an object, ends the run at the next line.
    auto dictionary = as<NSDictionary>(NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(data, size)));
    if (!dictionary) return 0;
    Ref<NSManagedObjectContext> context = model->managedObjectContext();
    Ref<NSError> error;
    Ref<NSManagedObject> person = model->managedObjectWithEntityNameDictionary(ns("Person"), dictionary, &error);
    // A refused import must set an error and leave nothing inserted in the context, so no part of
    // the graph stays behind.
    if (!person) {
        FUZZ_CHECK(error, kModelImportName, "nothing inserted and no error");
        FUZZ_CHECK(context->insertedObjects()->count() == 0, kModelImportName, "a refused answer left objects inserted");
        return 0;
    }
    FUZZ_CHECK(person->managedObjectContext() == context, kModelImportName, "the object is not in the context");
    // An accepted graph must save. A failure here reports the save error's text.
    FUZZ_CHECK(context->save(&error), kModelImportName, "an accepted graph does not save: " + fuzzText(error));
    Ref<NSDictionary> attributes = person->entity()->attributesByName();
    // Each attribute of the person's entity is compared with the input's value under the same key.
    for (const auto& [name, attribute] : *attributes) {
        Id given = dictionary->objectForKey(name);
        Id value = person->valueForKey(as<NSString>(name));
        // A missing key or a JSON null must leave the attribute nil.
        if (!given || as<NSNull>(given)) {
            FUZZ_CHECK(!value, kModelImportName, "an attribute without a value has one: " + fuzzText(name));
        } else if (as<NSAttributeDescription>(attribute)->attributeType() != NSDateAttributeType) {
            FUZZ_CHECK(value && value->isEqual(given), kModelImportName, "an attribute does not hold its value: " + fuzzText(name));
        }
    }
    return 0;
}

/*
 * Builds the person model shared by the object-store harnesses from a property-list description,
 * and removes a database together with its side files. fuzzPersonModel serializes
 * fuzzPersonModelDescription to a binary property list and reads it with
 * NSManagedObjectModel::modelWithData, the same call the data-model harness feeds raw input
 * through. A model that does not read aborts the process under the setup name.
 */
#include "fuzz/harnesses/FuzzDataModel.h"

#include <filesystem>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/Foundation/Foundation.h"

Ref<NSDictionary> fuzzPersonModelDescription() {
    // Address's owner leads back to Person, so relationships run both ways between them; Company
    // has attributes only.
    return nsdict(
        {{"entities",
          nsdict({{"Person", nsdict({{"attributes", nsdict({{"name", "string"},
                                                            {"age", "integer16"},
                                                            {"count", "integer64"},
                                                            {"score", "double"},
                                                            {"birthday", "date"},
                                                            {"active", "boolean"},
                                                            {"photo", "binary"}})},
                                     {"relationships",
                                      nsdict({{"addresses", nsdict({{"destination", "Address"}, {"toMany", true}})},
                                              {"company", nsdict({{"destination", "Company"}})}})}})},
                  {"Address", nsdict({{"attributes", nsdict({{"street", "string"}, {"city", "string"}})},
                                      {"relationships", nsdict({{"owner", nsdict({{"destination", "Person"}})}})}})},
                  {"Company", nsdict({{"attributes", nsdict({{"name", "string"}})}})}})}});
}

Ref<NSManagedObjectModel> fuzzPersonModel() {
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList(fuzzPersonModelDescription(),
                                                                         NSPropertyListBinaryFormat_v1_0, nullptr);
    Ref<NSManagedObjectModel> model = data ? NSManagedObjectModel::modelWithData(data) : nullptr;
    if (!model) fuzzFailure("setup", "the person model does not read");
    return model;
}

void fuzzRemoveDatabase(const std::string& path) {
    std::error_code ignored;
    // Errors are ignored, so a missing side file is no problem; the main file and its -journal,
    // -wal and -shm siblings all go.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ignored);
}

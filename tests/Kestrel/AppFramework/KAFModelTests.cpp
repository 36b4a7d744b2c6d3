#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <set>

#include "Kestrel/AddressBook/KABAddressBook.h"
#include "Kestrel/AppFramework/AddressBookManager/KAFAddressBookManager.h"
#include "Kestrel/AppFramework/Model/KAFModel.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSFetchRequest.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

namespace {

class KAFModelTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        enable("model");
        enable("log");
        writeModel(personModel());
    }

    static Ref<NSMutableDictionary> personModel() {
        return nsdict({{"entities",
                        nsdict({{"Person", nsdict({{"attributes", nsdict({{"name", "string"},
                                                                          {"age", "integer16"},
                                                                          {"birthday", "date"},
                                                                          {"active", "boolean"},
                                                                          {"photo", "binary"}})},
                                                   {"relationships",
                                                    nsdict({{"addresses", nsdict({{"destination", "Address"}, {"toMany", true}})},
                                                            {"company", nsdict({{"destination", "Company"}})}})}})},
                                {"Address", nsdict({{"attributes", nsdict({{"street", "string"}, {"city", "string"}})}})},
                                {"Company", nsdict({{"attributes", nsdict({{"name", "string"}})}})}})}});
    }

    void writeModel(const Ref<NSDictionary>& model) {
        ASSERT_TRUE(NSPropertyListSerialization::writePropertyListToFile(model, ns(bundlePath + "/People.datamodel"),
                                                                         NSPropertyListXMLFormat_v1_0, true));
    }

    static Ref<NSDictionary> json(const char* text) {
        return as<NSDictionary>(NSJSONSerialization::JSONObjectWithData(NSData::dataWithBytes(text, std::strlen(text))));
    }

    std::string storePath() const { return home.home() + "/Documents/org.kestrel.test.sqlite"; }

    // The files moved aside beside the store.
    int filesAside() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(home.home() + "/Documents")) {
            if (entry.path().filename().string().starts_with("org.kestrel.test.sqlite.unreadable-")) ++count;
        }
        return count;
    }

    // A second launch: a new shared context over the same home and bundle.
    Ref<KAFModel> relaunch() {
        KAFContext::resetSharedContext();
        return start()->model();
    }

    bool logged(const std::string& text) const {
        for (const auto& line : console) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(KAFModelTest, InsertsANestedGraphFromJSONAndSavesIt) {
    Ref<KAFModel> model = start()->model();
    EXPECT_EQ(model->applicationDocumentsDirectoryURL()->path()->utf8(), home.home() + "/Documents");
    Ref<NSError> error;
    Ref<NSManagedObject> ada = model->managedObjectWithEntityNameDictionary(
        ns("Person"),
        json(R"({"name": "Ada", "age": 36, "birthday": "2014-05-13T18:53:20+0200", "photo": null, "nickname": "x",
                 "addresses": [{"street": "1 Main St", "city": "Leeds"}, {"city": "York"}],
                 "company": {"name": "Engines"}})"),
        &error);
    ASSERT_TRUE(ada) << error->description()->utf8();
    Ref<NSManagedObject> bob =
        model->managedObjectWithEntityNameDictionary(ns("Person"), json(R"({"name": "Bob", "addresses": []})"));
    ASSERT_TRUE(bob);

    Ref<NSManagedObjectContext> context = model->managedObjectContext();
    EXPECT_EQ(context->insertedObjects()->count(), 5u);
    EXPECT_EQ(ada->managedObjectContext(), context);
    EXPECT_EQ(as<NSDate>(ada->valueForKey(ns("birthday")))->timeIntervalSince1970(), 1'400'000'000.0);
    EXPECT_FALSE(ada->valueForKey(ns("photo")));
    EXPECT_EQ(as<NSSet>(ada->valueForKey(ns("addresses")))->count(), 2u);
    EXPECT_EQ(as<NSSet>(bob->valueForKey(ns("addresses")))->count(), 0u);
    auto company = as<NSManagedObject>(ada->valueForKey(ns("company")));
    ASSERT_TRUE(company);
    EXPECT_EQ(company->managedObjectContext(), context);
    ASSERT_TRUE(context->save(&error));

    // The next launch reads the same graph back.
    Ref<NSManagedObjectContext> again = relaunch()->managedObjectContext();
    Ref<NSArray> people = again->executeFetchRequest(NSFetchRequest::fetchRequestWithEntityName(ns("Person")), &error);
    ASSERT_EQ(people->count(), 2u);
    auto stored = as<NSManagedObject>(people->objectAtIndex(0));
    EXPECT_EQ(stored->valueForKey(ns("name"))->description()->utf8(), "Ada");
    EXPECT_EQ(as<NSNumber>(stored->valueForKey(ns("age")))->intValue(), 36);
    EXPECT_EQ(as<NSDate>(stored->valueForKey(ns("birthday")))->timeIntervalSince1970(), 1'400'000'000.0);
    std::set<std::string> cities;
    Ref<NSArray> addresses = as<NSSet>(stored->valueForKey(ns("addresses")))->allObjects();
    for (const Id& address : *addresses) {
        cities.insert(as<NSManagedObject>(address)->valueForKey(ns("city"))->description()->utf8());
    }
    EXPECT_EQ(cities, (std::set<std::string>{"Leeds", "York"}));
    EXPECT_EQ(as<NSManagedObject>(stored->valueForKey(ns("company")))->valueForKey(ns("name"))->description()->utf8(),
              "Engines");
    EXPECT_EQ(filesAside(), 0);
}

TEST_F(KAFModelTest, AValueOfTheWrongKindInsertsNothing) {
    Ref<KAFModel> model = start()->model();
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": 5})", "must be of the type string"},
        {R"({"age": 70000})", "must be of the type integer16"},
        {R"({"age": true})", "must be of the type integer16"},
        {R"({"active": "yes"})", "must be of the type boolean"},
        {R"({"birthday": "yesterday"})", "is not ISO 8601 text"},
        {R"({"birthday": 12})", "must be of the type date"},
        {R"({"addresses": {"city": "Leeds"}})", "Array expected for Person.addresses"},
        {R"({"addresses": [{"city": "Leeds"}, "York"]})", "Dictionary expected for Person.addresses"},
        {R"({"company": [{"name": "Engines"}]})", "Dictionary expected for Person.company"},
        {R"({"company": null})", "Dictionary expected for Person.company"},
        {R"({"name": "Ada", "addresses": [{"city": "Leeds"}, {"street": ["1"]}]})", "must be of the type string"},
    };
    for (const auto& [text, reason] : cases) {
        Ref<NSError> error;
        EXPECT_FALSE(model->managedObjectWithEntityNameDictionary(ns("Person"), json(text), &error)) << text;
        ASSERT_TRUE(error) << text;
        EXPECT_NE(error->localizedDescription()->utf8().find(reason), std::string::npos) << error->localizedDescription()->utf8();
        EXPECT_TRUE(logged(error->localizedDescription()->utf8())) << text;
    }
    EXPECT_EQ(model->managedObjectContext()->insertedObjects()->count(), 0u);
    EXPECT_THROW(model->managedObjectWithEntityNameDictionary(ns("Robot"), json("{}")), NSException);
}

TEST_F(KAFModelTest, AStoreThatCannotBeOpenedIsMovedAside) {
    // A file that is no store.
    writeBundle();
    std::ofstream(storePath()) << "not a database";
    Ref<KAFModel> model = start()->model();
    ASSERT_TRUE(model->managedObjectContext());
    EXPECT_EQ(filesAside(), 1);
    EXPECT_TRUE(logged("could not be opened"));
    ASSERT_TRUE(model->managedObjectWithEntityNameDictionary(ns("Person"), json(R"({"name": "Ada"})")));
    ASSERT_TRUE(model->managedObjectContext()->save(nullptr));

    // A store made for the model of an earlier version.
    Ref<NSMutableDictionary> changed = personModel();
    as<NSMutableDictionary>(changed->objectForKey("entities"))->removeObjectForKey("Company");
    as<NSMutableDictionary>(as<NSMutableDictionary>(as<NSMutableDictionary>(changed->objectForKey("entities"))
                                                        ->objectForKey("Person"))
                                ->objectForKey("relationships"))
        ->removeObjectForKey("company");
    writeModel(changed);
    Ref<NSManagedObjectContext> context = relaunch()->managedObjectContext();
    ASSERT_TRUE(context);
    EXPECT_EQ(filesAside(), 2);
    EXPECT_EQ(context->executeFetchRequest(NSFetchRequest::fetchRequestWithEntityName(ns("Person")), nullptr)->count(), 0u);

    // The same model again: the store opens as it is.
    ASSERT_TRUE(relaunch()->managedObjectContext());
    EXPECT_EQ(filesAside(), 2);
}

TEST_F(KAFModelTest, AnIdentifierThatWouldLeaveDocumentsNamesNoStoreOutside) {
    set("KAF.application.identifier", ns("../../outside"));
    ASSERT_TRUE(start()->model()->managedObjectContext());
    EXPECT_TRUE(std::filesystem::exists(home.home() + "/Documents/application.sqlite"));
    EXPECT_FALSE(std::filesystem::exists(home.home() + "/../outside.sqlite"));
}

TEST_F(KAFModelTest, ModelFilesThatDoNotReadAreLeftOut) {
    std::ofstream(bundlePath + "/Broken.datamodel") << "{";
    NSPropertyListSerialization::writePropertyListToFile(
        nsdict({{"entities", nsdict({{"Robot", nsdict({{"attributes", nsdict({{"serial", "uuid"}})}})}})}}),
        ns(bundlePath + "/Odd.datamodel"), NSPropertyListXMLFormat_v1_0, true);
    NSPropertyListSerialization::writePropertyListToFile(
        nsdict({{"entities", nsdict({{"Person", NSMutableDictionary::dictionary()}})}}), ns(bundlePath + "/Twice.datamodel"),
        NSPropertyListXMLFormat_v1_0, true);
    Ref<NSManagedObjectModel> merged = start()->model()->managedObjectModel();
    std::vector<std::string> names;
    for (const auto& [name, entity] : *merged->entitiesByName()) names.push_back(as<NSString>(name)->utf8());
    EXPECT_EQ(names, (std::vector<std::string>{"Person", "Address", "Company"}));
    EXPECT_TRUE(logged("Broken.datamodel is left out"));
    EXPECT_TRUE(logged("Odd.datamodel is left out"));
    EXPECT_TRUE(logged("Twice.datamodel is left out"));
}

TEST_F(KAFModelTest, TheAddressBookManagerHoldsOneBook) {
    enable("addressBookManager");
    Ref<KAFAddressBookManager> manager = start()->addressBookManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(KAFAddressBookManager::componentName()->utf8(), "addressBookManager");
    EXPECT_EQ(KAFModel::componentName()->utf8(), "model");
    EXPECT_TRUE(manager->addressBook());
    EXPECT_EQ(manager->addressBook(), manager->addressBook());
}

}  // namespace

/*
 * Tests the runtime class model: class records made with K_CLASS and K_DEFINE_CLASS, name lookup,
 * making instances by name, checked casts and selector method tables. Animal and Dog have records,
 * Puppy derives from Dog without a record of its own, and ObjectModelShape is abstract.
 * registerClasses makes records findable by name before a test looks them up, and duplicate names
 * are refused whether a record is declared or put back. The last tests cover the default
 * description, equality and copy, and the NSException that K_ASSERT raises, with its file and
 * line.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"

namespace {

class Animal : public NSObject {
    K_CLASS(Animal, NSObject)
    void initWithName(const Ref<NSString>& name) { name_ = name; }
    const Ref<NSString>& name() const { return name_; }
    // Virtual so that an object made by name through alloc answers with Dog's override, which
    // proves alloc built a real Dog.
    virtual Ref<NSString> sound() const { return ns("..."); }

protected:
    Animal() = default;
    Ref<NSString> name_;
};
K_DEFINE_CLASS(Animal)

class Dog : public Animal {
    K_CLASS(Dog, Animal)
    Ref<NSString> sound() const override { return ns("woof"); }

protected:
    Dog() = default;
};
K_DEFINE_CLASS(Dog)

// A subclass without a record of its own: checks against it cannot use the record.
class Puppy : public Dog {
protected:
    Puppy() = default;
};

}  // namespace

// Outside the anonymous namespace: an abstract class is never made, so its record's functions would be
// reported unused there.
class ObjectModelShape : public NSObject {
    // The pure virtual area makes this class abstract, so its record's alloc answers nil.
    K_CLASS(ObjectModelShape, NSObject)
    virtual double area() const = 0;

protected:
    ObjectModelShape() = default;
};
K_DEFINE_CLASS(ObjectModelShape)
using Shape = ObjectModelShape;

TEST(ObjectModel, ClassRecordsAnswerKindAndNameQuestions) {
    // Every test that looks classes up by name calls this again, and the repeated registration of
    // the same records goes through without an error.
    registerClasses<Dog, Shape>();
    auto dog = make<Dog>();
    dog->initWithName(ns("Rex"));

    EXPECT_TRUE(dog->isKindOfClass(Animal::classObject()));
    EXPECT_TRUE(dog->isKindOfClass(NSObject::classObject()));
    // isMemberOfClass compares the exact class: a Dog is a kind of Animal but a member of Dog
    // only.
    EXPECT_FALSE(dog->isMemberOfClass(Animal::classObject()));
    EXPECT_TRUE(dog->isMemberOfClass(Dog::classObject()));
    EXPECT_FALSE(dog->isKindOfClass(NSString::classObject()));
    EXPECT_TRUE(dog->isKindOf<Animal>());
    EXPECT_EQ(dog->className()->utf8(), "Dog");

    EXPECT_EQ(NSClassFromString("Dog"), Dog::classObject());
    EXPECT_EQ(NSClassFromString(ns("NoSuchClass")), nullptr);
    EXPECT_TRUE(Dog::classObject()->isSubclassOfClass(Animal::classObject()));
    EXPECT_FALSE(Animal::classObject()->isSubclassOfClass(Dog::classObject()));
    EXPECT_EQ(NSStringFromClass(Dog::classObject())->utf8(), "Dog");
}

TEST(ObjectModel, ClassesMadeByNameAreInstancesOfThatClass) {
    registerClasses<Dog, Shape>();
    // alloc makes an instance through the record's factory; the ASSERTs stop the test before a nil
    // or a failed cast is dereferenced.
    Id made = NSClassFromString("Dog")->alloc();
    ASSERT_TRUE(made);
    auto dog = as<Dog>(made);
    ASSERT_TRUE(dog);
    EXPECT_EQ(dog->sound()->utf8(), "woof");
    // Abstract classes and classes without a default constructor cannot be made by name.
    EXPECT_EQ(Shape::classObject()->alloc(), nullptr);
    EXPECT_EQ(NSClass::classObject()->alloc(), nullptr);
}

TEST(ObjectModel, ASecondClassUnderATakenNameIsRefused) {
    registerClasses<Dog>();
    try {
        // The name check refuses Puppy under "Dog", and the lookup below shows Dog's record was
        // left in place.
        NSClass::declare<Puppy>("Dog", Dog::classObject());
        ADD_FAILURE() << "a second class named Dog was registered";
    } catch (const NSException& e) {
        EXPECT_TRUE(e.name()->isEqual(NSInternalInconsistencyException));
        EXPECT_EQ(e.reasonText(), "Another class is already registered under the name Dog");
    }
    EXPECT_EQ(NSClassFromString("Dog"), Dog::classObject());
    // A record put back under the name is refused too, also while Dog's is taken out for a while.
    Class impostor = make<NSClass>(std::string("Dog"), Animal::classObject(), NSClass::Factory());
    for (bool dogTakenOut : {false, true}) {
        // First pass: Dog's record is registered. Second pass: it is taken out. In both passes
        // putting the impostor back throws, so taking a record out does not free its name for
        // another record, and the lookup answers Dog's record or nil to match.
        NSClassSetRegistered(Dog::classObject(), !dogTakenOut);
        try {
            NSClassSetRegistered(impostor, true);
            ADD_FAILURE() << "a second class named Dog was put back";
        } catch (const NSException& e) {
            EXPECT_EQ(e.reasonText(), "Another class is already registered under the name Dog");
        }
        EXPECT_EQ(NSClassFromString("Dog"), dogTakenOut ? nullptr : Dog::classObject());
    }
    // Puts Dog's record back, so later lookups by name find it again.
    NSClassSetRegistered(Dog::classObject(), true);
    EXPECT_EQ(NSClassFromString("Dog"), Dog::classObject());
}

TEST(ObjectModel, CheckedCastsFollowTheClassTree) {
    Id dog = make<Dog>();
    Id puppy = make<Puppy>();
    Id text = ns("Rex");
    // Each case gives an object and whether casts to Animal, Dog, Puppy and NSString should
    // succeed; the nil case checks that every cast answers false.
    struct Case {
        Id object;
        bool animal, dog, puppy, string;
    };
    for (const Case& c : {Case{dog, true, true, false, false}, Case{puppy, true, true, true, false},
                          Case{text, false, false, false, true}, Case{nullptr, false, false, false, false}}) {
        EXPECT_EQ(bool(as<Animal>(c.object)), c.animal);
        EXPECT_EQ(bool(as<Dog>(c.object)), c.dog);
        // Puppy has no record, yet the Dog case expects false here and the Puppy case true, so the
        // cast tells them apart without a Puppy record.
        EXPECT_EQ(bool(as<Puppy>(c.object)), c.puppy);
        EXPECT_EQ(bool(as<NSString>(c.object)), c.string);
        // The same answers for plain pointers.
        EXPECT_EQ(as<Dog>(c.object.get()) != nullptr, c.dog);
        EXPECT_EQ(as<Puppy>(c.object.get()) != nullptr, c.puppy);
        EXPECT_EQ(as<NSString>(c.object.get()) != nullptr, c.string);
        if (c.object) {
            // Only called for non-nil objects, since isKindOf is a member call.
            EXPECT_EQ(c.object->isKindOf<Dog>(), c.dog);
        }
    }
    // A cast keeps the same object, and a record's own record is NSClass.
    EXPECT_EQ(as<Dog>(puppy).get(), puppy.get());
    // The plain-pointer cast returns the very address of the object seen as NSObject, so no new
    // object is made.
    EXPECT_EQ(as<Animal>(puppy.get()), static_cast<const NSObject*>(puppy.get()));
    EXPECT_TRUE(as<NSClass>(Id(Dog::classObject())));
    // Casting between unrelated recorded classes answers nil rather than a wrong pointer.
    EXPECT_FALSE(as<NSNumber>(as<NSString>(text)));
}

TEST(ObjectModel, ClassesAreValuesInCollections) {
    auto table = nsdict({{"dog", Dog::classObject()}});
    EXPECT_EQ(as<NSClass>(table->objectForKey("dog")), Dog::classObject());
    EXPECT_EQ(Dog::classObject()->description()->utf8(), "Dog");
}

TEST(ObjectModel, MethodTablesAnswerCallsBySelectorName) {
    // The method goes on Animal's table, and Dog finds it through its parent. The static_cast is
    // valid only because every receiver here is an Animal.
    Animal::classObject()->addMethod("name", [](NSObject& receiver, const Id&) -> Id {
        return static_cast<Animal&>(receiver).name();
    });
    auto dog = make<Dog>();
    dog->initWithName(ns("Rex"));
    EXPECT_TRUE(dog->respondsToSelector("name"));
    EXPECT_FALSE(dog->respondsToSelector("fly"));
    EXPECT_TRUE(dog->performSelector("name")->isEqual(ns("Rex")));
    // An unknown selector raises NSException rather than answering nil.
    EXPECT_THROW(dog->performSelector("fly"), NSException);
}

TEST(ObjectModel, DefaultDescriptionNamesTheClass) {
    auto dog = make<Dog>();
    EXPECT_TRUE(dog->description()->hasPrefix("<Dog: 0x"));
    EXPECT_TRUE(dog->isEqual(dog));
    // The default isEqual compares identity, so two separately made Dogs differ and nil equals
    // nothing.
    EXPECT_FALSE(dog->isEqual(make<Dog>()));
    EXPECT_FALSE(dog->isEqual(Id()));
    // Dog declares no way to copy itself, so copy raises.
    EXPECT_THROW(dog->copy(), NSException);
}

TEST(ObjectModel, AssertionsRaiseInternalInconsistencyWithPlace) {
    int line = 0;
    try {
        // The K_ASSERT must stay on the very next line, or the NSAssertLine and log-text checks
        // will not match.
        line = __LINE__ + 1;
        K_ASSERT(1 + 1 == 3, "arithmetic is broken");
        FAIL() << "no exception";
    } catch (const NSException& e) {
        // The reason is the message as written; the place is in the userInfo and in the logged text.
        EXPECT_EQ(e.nameText(), "NSInternalInconsistencyException");
        EXPECT_EQ(e.reasonText(), "arithmetic is broken");
        ASSERT_TRUE(e.userInfo());
        auto file = as<NSString>(e.userInfo()->objectForKey("NSAssertFile"));
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->hasSuffix("ObjectModelTests.cpp")) << file->utf8();
        EXPECT_TRUE(e.userInfo()->objectForKey("NSAssertLine")->isEqual(ns(line)));
        // The log text is the reason followed by "file:line" in parentheses, using the same file
        // and line as the userInfo.
        EXPECT_EQ(KExceptionLogText(e), "arithmetic is broken (" + file->utf8() + ":" + std::to_string(line) + ")");
    }
    try {
        // With an empty message, the reason falls back to "Assertion failed: " followed by the
        // condition's source text.
        K_ASSERT(false, "");
    } catch (const NSException& e) {
        EXPECT_EQ(e.reasonText(), "Assertion failed: false");
    }
    // Other exceptions are logged with their reason alone.
    EXPECT_EQ(KExceptionLogText(NSException(NSGenericException, "plain")), "plain");
    EXPECT_EQ(KExceptionLogText(std::runtime_error("standard")), "standard");
}

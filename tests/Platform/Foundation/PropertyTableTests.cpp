/*
 * Tests property tables, class methods and type encodings. PropertyHolder and FlagHolder provide
 * accessors, and declareHolders installs a static table of declared properties on each class. It
 * also adds a class method to FlagHolder that builds a configured instance from its arguments.
 * Each test calls declareHolders first and then sets, reads and lists properties by name along the
 * class chain. It also calls the class method through an NSInvocation and compares the type
 * encodings of a few types with their expected strings.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/NSProperty.h"
#include "Platform/Foundation/NSTypeEncoding.h"

namespace {

// A class with a property table and a named class method, and a subclass that declares one more.
class PropertyHolder : public NSObject {
    K_CLASS(PropertyHolder, NSObject)
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    CGRect frame() const { return frame_; }
    void setFrame(CGRect frame) { frame_ = frame; }
    const Ref<NSString>& name() const { return name_; }
    // A read-only property with no stored field; its value is always 3.
    NSInteger count() const { return 3; }

protected:
    PropertyHolder() = default;

private:
    double width_ = 0;
    CGRect frame_;
    // Starts as "holder" and has no setter, so the property table declares it read-only.
    Ref<NSString> name_ = ns("holder");
};
K_DEFINE_CLASS(PropertyHolder)

class FlagHolder : public PropertyHolder {
    K_CLASS(FlagHolder, PropertyHolder)
    bool isOn() const { return on_; }
    void setOn(bool on) { on_ = on; }

protected:
    FlagHolder() = default;

private:
    bool on_ = false;
};
K_DEFINE_CLASS(FlagHolder)

void declareHolders() {
    // Both tables are static, so they live for the whole program, and repeated calls of
    // declareHolders install the same arrays again.
    static const NSDeclaredProperty holder[] = {
        K_PROPERTY(PropertyHolder, "width", width, setWidth),
        K_PROPERTY(PropertyHolder, "frame", frame, setFrame),
        K_READONLY_PROPERTY(PropertyHolder, "name", name),
        K_READONLY_PROPERTY(PropertyHolder, "count", count),
    };
    // FlagHolder declares only "on"; width, frame, name and count are reached through
    // PropertyHolder's table.
    static const NSDeclaredProperty flag[] = {K_PROPERTY(FlagHolder, "on", isOn, setOn)};
    NSClassSetDeclaredProperties(PropertyHolder::classObject(), holder);
    NSClassSetDeclaredProperties(FlagHolder::classObject(), flag);
    FlagHolder::classObject()->addClassMethodWithArguments(
        "holderWithWidth:on:", [](NSObject&, const std::vector<Id>& arguments) -> Id {
            auto made = make<FlagHolder>();
            made->setWidth(as<NSNumber>(arguments[0])->doubleValue());
            made->setOn(as<NSNumber>(arguments[1])->boolValue());
            return made;
        });
}

TEST(PropertyTables, SetAndReadByNameThroughTheClassChain) {
    declareHolders();
    auto object = make<FlagHolder>();
    // A set answers true only when a class in the chain declares the name with a setter. Width,
    // frame and on pass; name, which has no setter, and an undeclared name both answer false.
    EXPECT_TRUE(NSObjectSetValueForProperty(*object, "width", ns(2.5)));
    EXPECT_TRUE(NSObjectSetValueForProperty(*object, "frame", NSValue::valueWithCGRect(CGRectMake(1, 2, 3, 4))));
    EXPECT_TRUE(NSObjectSetValueForProperty(*object, "on", ns(true)));
    EXPECT_FALSE(NSObjectSetValueForProperty(*object, "name", ns("other")));  // read-only
    EXPECT_FALSE(NSObjectSetValueForProperty(*object, "missing", ns(1)));
    EXPECT_EQ(object->width(), 2.5);
    EXPECT_EQ(object->frame(), CGRectMake(1, 2, 3, 4));
    EXPECT_TRUE(object->isOn());
    EXPECT_TRUE(NSObjectValueForProperty(*object, "count")->isEqual(ns(3)));
    EXPECT_TRUE(NSObjectValueForProperty(*object, "name")->isEqual(ns("holder")));
    // A value of another kind sets the zero value.
    NSObjectSetValueForProperty(*object, "frame", ns(1));
    // frame wants a CGRect value, so the NSNumber 1 leaves it at CGRectZero rather than at the
    // earlier rect.
    EXPECT_EQ(object->frame(), CGRectZero);

    // The tables list what each class declares itself, in order.
    std::vector<std::string> names;
    // Lists only PropertyHolder's own table, in the order it was declared.
    for (const auto& property : NSClassDeclaredProperties(PropertyHolder::classObject().get())) names.push_back(property.name);
    EXPECT_EQ(names, (std::vector<std::string>{"width", "frame", "name", "count"}));
    // NSClassDeclaredProperty searches FlagHolder's own table only, while NSClassFindProperty goes
    // on to the parent and finds width there.
    EXPECT_EQ(NSClassDeclaredProperty(FlagHolder::classObject().get(), "width"), nullptr);
    EXPECT_NE(NSClassFindProperty(FlagHolder::classObject().get(), "width"), nullptr);
}

TEST(PropertyTables, ClassMethodsByInvocationAndTypeEncodings) {
    declareHolders();
    auto invocation = NSInvocation::invocationWithTargetSelector(FlagHolder::classObject(), "holderWithWidth:on:");
    // Argument indexes start at 2, so the width goes at 2 and the flag at 3, matching arguments[0]
    // and arguments[1] in the method.
    invocation->setArgumentAtIndex(ns(4), 2);
    invocation->setArgumentAtIndex(ns(true), 3);
    auto made = as<FlagHolder>(invocation->invoke());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width(), 4);
    EXPECT_TRUE(made->isOn());
    // The method is on FlagHolder, so its parent PropertyHolder cannot answer it, and making the
    // invocation throws at once.
    EXPECT_THROW(NSInvocation::invocationWithTargetSelector(PropertyHolder::classObject(), "holderWithWidth:on:"),
                 NSException);  // class methods are inherited downwards only

    EXPECT_STREQ(NSTypeEncoding<CGRect>, "{CGRect={CGPoint=ff}{CGSize=ff}}");
    EXPECT_STREQ(NSTypeEncoding<SEL>, ":");
    // double has no encoding and gives nullptr, while CGRect nests its two member structs, each of
    // two floats.
    EXPECT_EQ(NSTypeEncoding<double>, nullptr);
    // A class record's encoding has the form "{Name=#}".
    EXPECT_EQ(NSTypeEncodingOfClass(*NSArray::classObject()), "{NSArray=#}");
}

}  // namespace

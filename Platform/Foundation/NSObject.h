#pragma once
// The object model every other class stands on: shared references, the root class, class records with
// a registry by name, selectors and the two-phase creation helper.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Foundation/FoundationFwd.h"

namespace NSDescription {
class Text;  // Platform/Foundation/NSDescription.h
}

inline constexpr NSInteger NSIntegerMax = std::numeric_limits<NSInteger>::max();
inline constexpr NSInteger NSNotFound = NSIntegerMax;

// Key-value observing: which values the change dictionary carries, and whether the observer hears the
// current value at once.
enum NSKeyValueObservingOptions : NSUInteger {
    NSKeyValueObservingOptionNew = 0x01,
    NSKeyValueObservingOptionOld = 0x02,
    NSKeyValueObservingOptionInitial = 0x04,
    NSKeyValueObservingOptionPrior = 0x08,
};
inline NSKeyValueObservingOptions operator|(NSKeyValueObservingOptions a, NSKeyValueObservingOptions b) {
    return NSKeyValueObservingOptions(NSUInteger(a) | NSUInteger(b));
}

enum NSComparisonResult : NSInteger { NSOrderedAscending = -1, NSOrderedSame = 0, NSOrderedDescending = 1 };

// A range of indices (UTF-16 units in strings, elements in arrays, bytes in data).
struct NSRange {
    NSUInteger location = 0;
    NSUInteger length = 0;
    bool operator==(const NSRange&) const = default;
};
inline NSRange NSMakeRange(NSUInteger location, NSUInteger length) { return {location, length}; }
inline NSUInteger NSMaxRange(NSRange range) { return range.location + range.length; }
inline bool NSLocationInRange(NSUInteger location, NSRange range) {
    return location >= range.location && location - range.location < range.length;
}

// A selector is the text of an Objective-C selector ("objectForKeyPath:"). It names methods in log lines,
// exception reasons and configuration; calls by name go through the class's method table.
class SEL {
public:
    SEL() = default;
    SEL(const char* name) : name_(name ? name : "") {}
    SEL(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    // The number of arguments the selector takes: one per ":" ("a:b:" takes two).
    size_t numberOfArguments() const;
    explicit operator bool() const { return !name_.empty(); }
    bool operator==(const SEL& other) const = default;

private:
    std::string name_;
};

namespace kestrel_detail {
// Gives make<T> access to protected constructors without making them public.
template <class T>
struct Constructible : T {
    template <class... A>
    explicit Constructible(A&&... args) : T(std::forward<A>(args)...) {}
};
// Default-constructible exactly when T has a default constructor that a subclass may call.
template <class T>
struct DefaultProbe : T {};
}  // namespace kestrel_detail

namespace kestrel_detail {
// True when T declares a record of its own (K_CLASS), so that its instances can be recognised by the
// record alone; classes without one are checked by dynamic_cast.
template <class T>
concept HasOwnRecord = std::is_base_of_v<NSObject, T> && requires { typename T::RecordedClass; } &&
                       std::is_same_v<typename T::RecordedClass, T>;
void setKind(NSObject& object, const NSClass* kind);
}  // namespace kestrel_detail

// First phase of two-phase creation: allocates the object through its protected constructor. The caller
// then calls the init... member that the class names, from which shared_from_this() works. The object
// learns its class record here, so that isKindOf and as<T> need no RTTI.
template <class T, class... A>
Ref<T> make(A&&... args) {
    Ref<T> object = std::make_shared<kestrel_detail::Constructible<T>>(std::forward<A>(args)...);
    if constexpr (!std::is_same_v<T, NSClass>) {
        // Records are made before their own class's record exists; they find theirs on first use.
        kestrel_detail::setKind(*object, T::RecordedClass::classObject().get());
    }
    return object;
}

// Declares a class's record. Place it first in the class body; it leaves the access at public. The
// record itself is defined by K_DEFINE_CLASS(Name) in the class's .cpp, so that headers stay light.
#define K_CLASS(Name, Super)                  \
public:                                       \
    using Superclass = Super;                 \
    using RecordedClass = Name;               \
    static const Class& classObject();        \
    Class getClass() const override;

// Defines the record that K_CLASS declares: one line at namespace scope in the class's .cpp.
#define K_DEFINE_CLASS(Name)                                                                          \
    const Class& Name::classObject() {                                                                \
        static const Class record = NSClass::declare<Name>(#Name, Name::Superclass::classObject());   \
        return record;                                                                                \
    }                                                                                                 \
    Class Name::getClass() const { return classObject(); }

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    using RecordedClass = NSObject;
    static const Class& classObject();
    virtual Class getClass() const;
    virtual ~NSObject();
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;

    Ref<NSString> className() const;
    bool isKindOfClass(const Class& cls) const;
    bool isMemberOfClass(const Class& cls) const;
    // Whether this object is a T: a walk-free check of the class record when T declares one.
    template <class T>
    bool isKindOf() const;

    // "<ClassName: 0x...>" unless a class says more.
    virtual Ref<NSString> description() const;
    // Writes the description into a text that may bound its length and depth (see NSDescription.h); the
    // level is the nesting of collections, for their indentation. The root writes description(); a class
    // whose description can grow with outside input writes it piece by piece, so that a bounded text
    // stops it, and answers description() with NSDescription::describe.
    virtual void appendDescription(NSDescription::Text& out, int level) const;
    // Identity unless a value class compares contents (it overrides isEqualToObject).
    bool isEqual(const Id& other) const { return isEqual(other.get()); }
    bool isEqual(const NSObject* other) const { return other == this || (other && isEqualToObject(*other)); }
    virtual NSUInteger hash() const;
    // NSCopying and NSMutableCopying: classes that adopt them override these; the root raises.
    virtual Id copy() const;
    virtual Id mutableCopy() const;

    // Calls by selector name go through the method tables of the class records (see NSClass::addMethod).
    bool respondsToSelector(const SEL& selector) const;
    Id performSelector(const SEL& selector, const Id& argument = nullptr);

    // This object as a typed reference (valid from the init... member on).
    template <class T = NSObject>
    Ref<T> self() const {
        // One aliasing construction: fewer template instances in every file that calls it.
        Ref<const NSObject> me = shared_from_this();
        return Ref<T>(me, static_cast<T*>(const_cast<NSObject*>(me.get())));
    }
    template <class T = NSObject>
    Weak<T> weakSelf() const {
        return self<T>();
    }

    // Key-value coding's read: the getter of that name in the class's method table; nil when there is none.
    virtual Id valueForKey(const Ref<NSString>& key) const;

    // Key-value observing. The observer is not owned; it hears through observeValueForKeyPath... every
    // change that this object announces with willChangeValueForKey / didChangeValueForKey (setters of
    // observable properties call both). The change dictionary holds "kind" (1, a setting), and "new" and
    // "old" when the options ask for them and the key has a getter (valueForKey).
    void addObserverForKeyPath(const Id& observer, const Ref<NSString>& keyPath, NSKeyValueObservingOptions options,
                               void* context);
    void removeObserverForKeyPath(const NSObject* observer, const Ref<NSString>& keyPath);
    void willChangeValueForKey(const Ref<NSString>& key);
    void didChangeValueForKey(const Ref<NSString>& key);
    virtual void observeValueForKeyPathOfObjectChangeContext(const Ref<NSString>& keyPath, const Id& object,
                                                             const Ref<NSDictionary>& change, void* context);

    // The text of a string object; null for every other object. Lets containers look strings up by text.
    virtual const std::string* stringStorage() const { return nullptr; }

protected:
    NSObject() = default;
    // Called by isEqual for another, non-nil object.
    virtual bool isEqualToObject(const NSObject& other) const { return &other == this; }

private:
    friend void kestrel_detail::setKind(NSObject&, const NSClass*);
    const NSClass* kind() const;
    const NSClass* kind_ = nullptr;    // the record of the class this object was made as
    bool observedByKeyValue_ = false;  // has entries in the key-value observing table
};

// A class as a value: its name, its superclass, a factory for classes that can be made without arguments,
// and a table of methods that can be called by selector name.
class NSClass : public NSObject {
    K_CLASS(NSClass, NSObject)
    // A method called by selector name: the receiver and the one optional argument.
    using Method = Id (*)(NSObject& receiver, const Id& argument);
    // A method of any number of object arguments, given in the order of the selector's parts.
    using MethodWithArguments = Id (*)(NSObject& receiver, const std::vector<Id>& arguments);
    using Factory = Id (*)();

    const std::string& name() const { return name_; }
    const Class& superclass() const { return superclass_; }
    bool isSubclassOfClass(const Class& other) const { return other && inherits(other.get()); }
    // Whether this class is the other or descends from it, in constant time.
    bool inherits(const NSClass* other) const {
        return other->depth_ <= depth_ && ancestors_[other->depth_] == other;
    }
    // A new, uninitialised instance (first phase of creation); nil for classes that cannot be made so.
    Id alloc() const;
    bool canAlloc() const { return factory_ != nullptr; }

    void addMethod(const SEL& selector, Method method);
    void addMethodWithArguments(const SEL& selector, MethodWithArguments method);
    // The method for the selector on this class or the nearest superclass that has one, in the form it
    // was added in; null when the nearest one has the other form, or there is none.
    Method methodForSelector(const SEL& selector) const;
    MethodWithArguments methodWithArgumentsForSelector(const SEL& selector) const;
    bool instancesRespondToSelector(const SEL& selector) const { return entryForSelector(selector); }

    // Class methods of any number of object arguments (creation by a named class method, through
    // NSInvocation with the class as target); searched on this class, then its superclasses.
    void addClassMethodWithArguments(const SEL& selector, MethodWithArguments method);
    MethodWithArguments classMethodWithArgumentsForSelector(const SEL& selector) const;

    // The properties the class declares itself (see NSProperty.h): a table of static storage.
    void setDeclaredProperties(const NSDeclaredProperty* first, std::size_t count) {
        properties_ = first;
        propertyCount_ = count;
    }
    const NSDeclaredProperty* declaredPropertyTable() const { return properties_; }
    std::size_t declaredPropertyCount() const { return propertyCount_; }

    Ref<NSString> description() const override;
    Id copy() const override { return self(); }

    // Makes the record of a class and enters it into the registry by name.
    template <class T>
    static Class declare(const char* name, const Class& superclass) {
        Factory factory = nullptr;
        if constexpr (!std::is_abstract_v<T> &&
                      std::is_default_constructible_v<kestrel_detail::DefaultProbe<T>>) {
            factory = [] { return std::static_pointer_cast<NSObject>(make<T>()); };
        }
        return enter(name, superclass, factory);
    }

protected:
    NSClass(std::string name, Class superclass, Factory factory);

private:
    struct MethodEntry {
        std::string selector;
        Method method;
        MethodWithArguments methodWithArguments;
    };
    static Class enter(const char* name, const Class& superclass, Factory factory);
    const MethodEntry* entryForSelector(const SEL& selector) const;
    const MethodEntry* classEntryForSelector(const SEL& selector) const;
    void setEntry(MethodEntry entry);
    std::string name_;
    Class superclass_;
    Factory factory_;
    std::size_t depth_;                      // 0 for the root
    std::vector<const NSClass*> ancestors_;  // from the root down to this class
    std::vector<MethodEntry> methods_;       // a few entries at most: searched in order
    std::vector<MethodEntry> classMethods_;  // likewise, for the class methods
    const NSDeclaredProperty* properties_ = nullptr;
    std::size_t propertyCount_ = 0;
};

template <class T>
bool NSObject::isKindOf() const {
    if constexpr (kestrel_detail::HasOwnRecord<T>) {
        return kind()->inherits(T::classObject().get());
    } else {
        return dynamic_cast<const T*>(this) != nullptr;
    }
}

// Checked cast of a reference: nil when the object is nil or not of that class.
template <class T, class U>
Ref<T> as(const Ref<U>& object) {
    if constexpr (kestrel_detail::HasOwnRecord<T> && std::is_base_of_v<NSObject, U>) {
        if (!object || !object->template isKindOf<T>()) return nullptr;
        return Ref<T>(object, static_cast<T*>(static_cast<NSObject*>(object.get())));
    } else {
        return std::dynamic_pointer_cast<T>(object);
    }
}

// Checked cast of a plain pointer, for reads that need no reference of their own: null when the object is
// null or not of that class.
template <class T, class U>
    requires std::is_base_of_v<NSObject, U>
const T* as(const U* object) {
    if constexpr (kestrel_detail::HasOwnRecord<T>) {
        if (!object || !object->template isKindOf<T>()) return nullptr;
        return static_cast<const T*>(static_cast<const NSObject*>(object));
    } else {
        return dynamic_cast<const T*>(object);
    }
}

// The registry by name. A class is found once its record exists: registerFoundationClasses() and the
// register...Classes() function of each module make the records of their classes at start.
Class NSClassFromString(const Ref<NSString>& name);
Class NSClassFromString(std::string_view name);
Ref<NSString> NSStringFromClass(const Class& cls);
// Takes a class's record out of the registry (NSClassFromString then answers nil for its name) or puts it
// back; tests use it to run the paths of systems that lack a class. Putting back a record whose name
// another class holds (registered or taken out) raises NSInternalInconsistencyException, as registering
// a second class under a name does.
void NSClassSetRegistered(const Class& cls, bool registered);
// Puts back every record that NSClassSetRegistered took out (for tests).
void NSClassRestoreRegistered();
Ref<NSString> NSStringFromSelector(const SEL& selector);
SEL NSSelectorFromString(const Ref<NSString>& name);

// Makes the records of the classes that the given types declare.
template <class... T>
void registerClasses() {
    (T::classObject(), ...);
}

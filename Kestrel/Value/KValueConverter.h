#pragma once
// The typed value system's converters. Each converter class converts values of one input value type to
// one output value type (KValueType.h) and is entered into an ordered registry; a conversion finds the
// first class registered for the exact pair of types (no fallback to a base type) and runs it once.
//
// A conversion that cannot run (no converter for the pair, an object or an output class without a value
// type, nil) answers nil and logs the reason: configuration text comes from files and the server.

#include <vector>

#include "Kestrel/Value/KValueType.h"
#include "Platform/Foundation/NSObject.h"

class KValueConverter : public NSObject {
    K_CLASS(KValueConverter, NSObject)
    using ValueTypeGetter = Ref<KValueType> (*)();

    // The types of a converter class; the base raises KAbstractMethodException. Concrete classes declare
    // theirs with K_VALUE_CONVERTER_TYPES.
    static Ref<KValueType> inputValueType();
    static Ref<KValueType> outputValueType();
    // The output type of this converter's class.
    virtual Ref<KValueType> converterOutputValueType() const { return outputValueType(); }

    // Appends a converter class to the registry, with its types.
    template <class T>
    static void addConverterClass() {
        addConverterClass(T::classObject(), T::inputValueType(), T::outputValueType());
    }
    static void addConverterClass(const Class& cls, const Ref<KValueType>& input, const Ref<KValueType>& output);
    // The registered classes, in registration order.
    static Ref<NSArray> converterClasses();
    // The first class registered for the exact pair; nil when there is none.
    static Class converterClassForTypes(const KValueType* input, const KValueType* output);

    const Id& inputValue() const { return inputValue_; }
    // A value equal to the one held changes nothing; another drops the cached output.
    void setInputValue(const Id& value);
    // The cached result; converts the input first when none is cached. Raises the internal-inconsistency
    // exception "Set .inputValue before accessing .outputValue" when no input was set.
    Id outputValue();
    void setOutputValue(const Id& value);
    // The conversion itself; the base raises KAbstractMethodException.
    virtual Id convertValue(const Id& input);

protected:
    KValueConverter() = default;

private:
    Id inputValue_;
    Id outputValue_;
};

// Declares a converter class's types; K_DEFINE_VALUE_CONVERTER defines them in its .cpp.
#define K_VALUE_CONVERTER_TYPES                                  \
    static Ref<KValueType> inputValueType();                     \
    static Ref<KValueType> outputValueType();                    \
    Ref<KValueType> converterOutputValueType() const override { return outputValueType(); }

#define K_DEFINE_VALUE_CONVERTER(Name, Input, Output)                          \
    K_DEFINE_CLASS(Name)                                                       \
    Ref<KValueType> Name::inputValueType() { return Input::valueType(); }     \
    Ref<KValueType> Name::outputValueType() { return Output::valueType(); }

// The base of the converters whose result is an object they make: the object is created by a named
// initialiser (or a class method) through the class records' method tables, with arguments that each
// subclass may choose from the input.
class KValueConverterToNSObject : public KValueConverter {
    K_CLASS(KValueConverterToNSObject, KValueConverter)

    // The new object: the initialiser's invocation on a new instance of the output class, or on the class
    // itself when shouldInstantiateFromClass answers YES. nil (with a log line) when the class cannot be
    // made so.
    virtual Id instantiateOutputValue(const Id& input);
    virtual bool shouldInstantiateFromClass(const Id& input);
    // The invocation of the initialiser on the target, its arguments set from the input.
    virtual Ref<NSInvocation> outputValueInitInvocation(const Id& target, const Id& input);
    virtual void setArgumentsOnOutputValueInitInvocationWithInputValue(const Ref<NSInvocation>& invocation,
                                                                       const Id& input);
    // The object class of the output value type.
    virtual Class outputValueClass(const Id& input);
    // "init".
    virtual SEL outputValueInitSelector(const Id& input);
    // nil: no arguments.
    virtual Ref<NSArray> outputValueInitArguments(const Id& input);

protected:
    KValueConverterToNSObject() = default;
};

// The value itself when the types are the same; otherwise the output of the converter registered for the
// pair, given the value.
Id KValueConverter_convertValue(const Id& value, const Ref<KValueType>& inputType, const Ref<KValueType>& outputType);
// A new converter of the first class registered for the exact pair; nil when there is none.
Ref<KValueConverter> KValueConverter_newConverter(const Ref<KValueType>& inputType, const Ref<KValueType>& outputType);
// The object type of the class's nearest listed ancestor (KValueTypeNSObject for other classes); nil for
// nil.
Ref<KValueType> KValueConverter_valueTypeForClass(const Class& cls);
// The object converted from the value type of its own class.
Id KValueConverter_convertNSObjectWithOutputValueType(const Id& object, const Ref<KValueType>& outputType);
Id KValueConverter_convertNSObjectWithOutputValueClass(const Id& object, const Class& outputClass);
// The object converted to an array, then each element to the class, in order. Elements that convert to
// nothing are left out (with a log line).
Ref<NSArray> KValueConverter_convertNSObjectToArrayOfClass(const Id& object, const Class& elementClass);

template <class T>
Ref<T> KValueConverter_convert(const Id& object) {
    return as<T>(KValueConverter_convertNSObjectWithOutputValueClass(object, T::classObject()));
}

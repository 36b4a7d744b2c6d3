/*
 * Keeps an ordered registry of converter classes with their input and output types, and runs
 * conversions through it. A conversion looks up the class registered for the exact pair of shared
 * type instances, makes a fresh converter, gives it the input and reads the output, which the
 * converter computes lazily and caches until a different input is set. KValueConverterToNSObject
 * builds its output by invoking a named initialiser on a new instance or on the class. The free
 * functions infer an object's value type from its class by choosing the most derived matching
 * object type, caching answers per class under a mutex.
 */
#include "Kestrel/Value/KValueConverter.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "Kestrel/Misc/KException.h"
#include "Kestrel/Value/KValue.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSInvocation.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

namespace {
// One registry row; the types are the shared instances, compared by pointer.
struct ConverterEntry {
    Class cls;
    Ref<KValueType> input;
    Ref<KValueType> output;
};
// The registry, in registration order; filled at start and only read afterwards.
std::vector<ConverterEntry>& converterRegistry() {
    static std::vector<ConverterEntry> registry;
    return registry;
}

// Gives log lines a class name, or "nil" so that a missing type is never dereferenced.
const char* typeName(const Ref<KValueType>& type) { return type ? type->getClass()->name().c_str() : "nil"; }

// The answers of KValueConverter_valueTypeForClass, which depend only on the registered types.
struct ClassTypeCache {
    // Held for each whole lookup, scan included, and guards both fields.
    std::mutex mutex;
    std::unordered_map<const NSClass*, Ref<KValueType>> types;
    NSUInteger typeCount = 0;  // the number of object types the answers were computed from
};
ClassTypeCache& classTypeCache() {
    static ClassTypeCache cache;
    return cache;
}
}  // namespace

K_DEFINE_CLASS(KValueConverter)
K_DEFINE_CLASS(KValueConverterToNSObject)

Ref<KValueType> KValueConverter::inputValueType() {
    KAbstractMethodException::exceptionWithMethod("inputValueType", KValueConverter::classObject(), nullptr, nullptr)
        .raise();
}

Ref<KValueType> KValueConverter::outputValueType() {
    KAbstractMethodException::exceptionWithMethod("outputValueType", KValueConverter::classObject(), nullptr, nullptr)
        .raise();
}

void KValueConverter::addConverterClass(const Class& cls, const Ref<KValueType>& input,
                                        const Ref<KValueType>& output) {
    // Duplicates are not checked; a later entry for a pair already present is never found, since
    // the first match wins.
    converterRegistry().push_back({cls, input, output});
}

Ref<NSArray> KValueConverter::converterClasses() {
    registerValueClasses();  // complete before it is first read
    auto classes = NSMutableArray::arrayWithCapacity(converterRegistry().size());
    for (const ConverterEntry& entry : converterRegistry()) classes->addObject(entry.cls);
    return classes;
}

Class KValueConverter::converterClassForTypes(const KValueType* input, const KValueType* output) {
    // Registers first so that even the first caller scans a complete registry.
    registerValueClasses();
    for (const ConverterEntry& entry : converterRegistry()) {
        // Pointer identity matches only the same shared instance, so a subtype's converter is
        // never used for its supertype.
        if (entry.input.get() == input && entry.output.get() == output) return entry.cls;
    }
    return nullptr;
}

void KValueConverter::setInputValue(const Id& value) {
    // The same pointer or an equal value keeps the cached output. A nil value replaces a held
    // input and clears the cache.
    if (value == inputValue_ || (value && value->isEqual(inputValue_))) return;
    inputValue_ = value;
    outputValue_ = nullptr;
}

Id KValueConverter::outputValue() {
    // A null output means "not yet computed", so a conversion that yields nil runs again on each
    // read.
    if (!outputValue_) {
        K_ASSERT(inputValue_ != nullptr, "Set .inputValue before accessing .outputValue");
        outputValue_ = convertValue(inputValue_);
    }
    return outputValue_;
}

void KValueConverter::setOutputValue(const Id& value) {
    if (value == outputValue_ || (value && value->isEqual(outputValue_))) return;
    // Seeds the cache directly; a later different input discards it.
    outputValue_ = value;
}

Id KValueConverter::convertValue(const Id&) {
    KAbstractMethodException::exceptionWithMethod("convertValue:", KValueConverter::classObject(), this, nullptr)
        .raise();
}

Id KValueConverterToNSObject::instantiateOutputValue(const Id& input) {
    Class cls = outputValueClass(input);
    // A nil class gives no target; otherwise the target is the class object itself, for
    // class-method initialisers, or a new instance.
    Id target = !cls ? nullptr : shouldInstantiateFromClass(input) ? Id(cls) : cls->alloc();
    if (!target) {
        NSLog("%s: the class %s cannot be made", getClass()->name().c_str(), cls ? cls->name().c_str() : "nil");
        return nullptr;
    }
    // Answers the initialiser's own return value, which need not be the target.
    return outputValueInitInvocation(target, input)->invoke();
}

bool KValueConverterToNSObject::shouldInstantiateFromClass(const Id&) { return false; }

Ref<NSInvocation> KValueConverterToNSObject::outputValueInitInvocation(const Id& target, const Id& input) {
    auto invocation = NSInvocation::invocationWithTargetSelector(target, outputValueInitSelector(input));
    setArgumentsOnOutputValueInitInvocationWithInputValue(invocation, input);
    return invocation;
}

void KValueConverterToNSObject::setArgumentsOnOutputValueInitInvocationWithInputValue(
    const Ref<NSInvocation>& invocation, const Id& input) {
    Ref<NSArray> arguments = outputValueInitArguments(input);
    // A nil array sets no arguments, so the initialiser runs with none.
    if (!arguments) return;
    // Index 2 is the first real argument, because NSInvocation's indices 0 and 1 hold the receiver
    // and the selector.
    NSInteger index = 2;
    for (const Id& argument : *arguments) invocation->setArgumentAtIndex(argument, index++);
}

Class KValueConverterToNSObject::outputValueClass(const Id&) {
    // The virtual call reaches the concrete class's K_VALUE_CONVERTER_TYPES answer; the base's
    // static outputValueType would raise.
    Ref<KValueType> type = converterOutputValueType();
    return type ? type->objectClass() : nullptr;
}

SEL KValueConverterToNSObject::outputValueInitSelector(const Id&) { return SEL("init"); }

Ref<NSArray> KValueConverterToNSObject::outputValueInitArguments(const Id&) { return nullptr; }

Id KValueConverter_convertValue(const Id& value, const Ref<KValueType>& inputType, const Ref<KValueType>& outputType) {
    // Identical shared types return the value unconverted, nil included, without a log line.
    if (inputType == outputType) return value;
    Ref<KValueConverter> converter = KValueConverter_newConverter(inputType, outputType);
    if (!converter) {
        NSLog("KValueConverter: no converter from %s to %s", typeName(inputType), typeName(outputType));
        return nullptr;
    }
    // Each call uses a new converter, so no cached output is shared between conversions.
    converter->setInputValue(value);
    return converter->outputValue();
}

Ref<KValueConverter> KValueConverter_newConverter(const Ref<KValueType>& inputType,
                                                  const Ref<KValueType>& outputType) {
    Class cls = KValueConverter::converterClassForTypes(inputType.get(), outputType.get());
    return cls ? as<KValueConverter>(cls->alloc()) : nullptr;
}

Ref<KValueType> KValueConverter_valueTypeForClass(const Class& cls) {
    if (!cls) return nullptr;
    // The candidates are KValueTypeNSObject and every object type entered below it.
    Ref<NSSet> candidates = KValueTypeNSObject::subValueTypeClasses();
    ClassTypeCache& cache = classTypeCache();
    std::lock_guard lock(cache.mutex);
    // A changed number of object types drops every cached answer, since a new type can be nearer
    // to a class than the old answer.
    if (cache.typeCount != candidates->count()) {
        cache.types.clear();
        cache.typeCount = candidates->count();
    }
    // Cached nil answers are returned too, so a class with no type is not scanned again.
    if (auto found = cache.types.find(cls.get()); found != cache.types.end()) return found->second;
    Ref<KValueType> best;
    for (const Id& candidate : *candidates) {
        Ref<KValueType> type = KValueType::valueTypeOfClass(as<NSClass>(candidate));
        Class objectClass = type ? type->objectClass() : nullptr;
        if (!objectClass || !cls->isSubclassOfClass(objectClass)) continue;
        // For a UIButton, the types of NSObject, UIResponder, UIView, UIControl and UIButton all
        // match, and KValueTypeUIButton is kept whichever order they are met in.
        if (!best || type->isSubtypeOfType(best)) best = type;
    }
    cache.types[cls.get()] = best;
    return best;
}

Id KValueConverter_convertNSObjectWithOutputValueType(const Id& object, const Ref<KValueType>& outputType) {
    // Logs and answers nil here instead of asking a nil object for its class.
    if (!object) {
        NSLog("KValueConverter: nothing to convert to %s", typeName(outputType));
        return nullptr;
    }
    Ref<KValueType> inputType = KValueConverter_valueTypeForClass(object->getClass());
    if (!inputType || !outputType) {
        NSLog("KValueConverter: no value type for %s or %s", object->getClass()->name().c_str(), typeName(outputType));
        return nullptr;
    }
    // An object already of the output type, such as a string asked for as NSString, comes back as
    // itself.
    return KValueConverter_convertValue(object, inputType, outputType);
}

Id KValueConverter_convertNSObjectWithOutputValueClass(const Id& object, const Class& outputClass) {
    Ref<KValueType> outputType = KValueConverter_valueTypeForClass(outputClass);
    if (!outputType) {
        NSLog("KValueConverter: no value type for the class %s", outputClass ? outputClass->name().c_str() : "nil");
        return nullptr;
    }
    return KValueConverter_convertNSObjectWithOutputValueType(object, outputType);
}

Ref<NSArray> KValueConverter_convertNSObjectToArrayOfClass(const Id& object, const Class& elementClass) {
    // An NSMutableArray infers the NSArray type and so passes through unchanged.
    auto array = as<NSArray>(KValueConverter_convertNSObjectWithOutputValueClass(object, NSArray::classObject()));
    if (!array) return nullptr;
    auto result = NSMutableArray::arrayWithCapacity(array->count());
    for (const Id& element : *array) {
        Id converted = KValueConverter_convertNSObjectWithOutputValueClass(element, elementClass);
        // Elements that convert to nil are dropped, so the result can be shorter than the input.
        if (converted) {
            result->addObject(converted);
        } else {
            NSLog("KValueConverter: an element that is no %s is left out", elementClass->name().c_str());
        }
    }
    // The result is an immutable copy of the collected elements.
    return NSArray::arrayWithArray(result);
}

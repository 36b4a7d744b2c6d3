/*
 * Keeps a method call to make later. invocationWithTargetSelector checks that the target can
 * answer the selector and sizes the argument list from the selector's argument count.
 * setArgumentAtIndex and argumentAtIndex fill and read that list at indices from 2, both bounded
 * by checkIndex. invoke then calls the class method, the method with arguments, or performSelector
 * with the first argument.
 */
#include "Platform/Foundation/NSInvocation.h"

#include "Platform/Foundation/NSException.h"

K_DEFINE_CLASS(NSInvocation)

namespace {
// A class as target calls one of its class methods.
const NSClass* classTarget(const Id& target) { return as<NSClass>(target.get()); }
}  // namespace

Ref<NSInvocation> NSInvocation::invocationWithTargetSelector(const Id& target, const SEL& selector) {
    const NSClass* cls = classTarget(target);
    // A class target is checked against its class methods, and any other target through
    // respondsToSelector. A nil target fails this test, so the exception names "nil".
    bool responds = cls ? cls->classMethodWithArgumentsForSelector(selector) != nullptr
                        : target && target->respondsToSelector(selector);
    if (!responds) {
        throw NSException(NSInvalidArgumentException,
                          "-[NSInvocation invocationWithTarget:selector:]: no method " + selector.name() + " on " +
                              (target ? target->getClass()->name() : std::string("nil")));
    }
    auto invocation = make<NSInvocation>();
    invocation->target_ = target;
    invocation->selector_ = selector;
    // Every slot starts as nil; a selector with two colons gets two slots, for indices 2 and 3.
    invocation->arguments_.resize(selector.numberOfArguments());
    return invocation;
}

void NSInvocation::checkIndex(NSInteger index, const char* method) const {
    // Index 2 maps to slot 0; with two slots, index 4 gives 2 >= 2 and throws, as does any index
    // below 2.
    if (index < 2 || static_cast<size_t>(index - 2) >= arguments_.size()) {
        throw NSException(NSInvalidArgumentException, std::string("-[NSInvocation ") + method + "]: index " +
                                                          std::to_string(index) + " is out of bounds for " +
                                                          selector_.name());
    }
}

void NSInvocation::setArgumentAtIndex(const Id& argument, NSInteger index) {
    checkIndex(index, "setArgument:atIndex:");
    arguments_[static_cast<size_t>(index - 2)] = argument;
}

Id NSInvocation::argumentAtIndex(NSInteger index) const {
    checkIndex(index, "getArgument:atIndex:");
    return arguments_[static_cast<size_t>(index - 2)];
}

Id NSInvocation::invoke() {
    // A nil target answers nil and calls nothing.
    if (!target_) return nullptr;
    if (const NSClass* cls = classTarget(target_)) {
        // The class method receives the class object itself as its receiver.
        return cls->classMethodWithArgumentsForSelector(selector_)(*target_, arguments_);
    }
    if (NSClass::MethodWithArguments method = target_->getClass()->methodWithArgumentsForSelector(selector_)) {
        return method(*target_, arguments_);
    }
    // A method of the one-argument form.
    return target_->performSelector(selector_, arguments_.empty() ? nullptr : arguments_[0]);
}

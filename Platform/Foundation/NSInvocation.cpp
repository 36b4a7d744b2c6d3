#include "Platform/Foundation/NSInvocation.h"

#include "Platform/Foundation/NSException.h"

K_DEFINE_CLASS(NSInvocation)

Ref<NSInvocation> NSInvocation::invocationWithTargetSelector(const Id& target, const SEL& selector) {
    if (!target || !target->respondsToSelector(selector)) {
        throw NSException(NSInvalidArgumentException,
                          "-[NSInvocation invocationWithTarget:selector:]: no method " + selector.name() + " on " +
                              (target ? target->getClass()->name() : std::string("nil")));
    }
    auto invocation = make<NSInvocation>();
    invocation->target_ = target;
    invocation->selector_ = selector;
    invocation->arguments_.resize(selector.numberOfArguments());
    return invocation;
}

void NSInvocation::checkIndex(NSInteger index, const char* method) const {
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
    if (!target_) return nullptr;
    if (NSClass::MethodWithArguments method = target_->getClass()->methodWithArgumentsForSelector(selector_)) {
        return method(*target_, arguments_);
    }
    // A method of the one-argument form.
    return target_->performSelector(selector_, arguments_.empty() ? nullptr : arguments_[0]);
}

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
    return invocation;
}

void NSInvocation::setArgumentAtIndex(const Id& argument, NSInteger index) {
    if (index != 2) {
        throw NSException(NSInvalidArgumentException, "-[NSInvocation setArgument:atIndex:]: index " +
                                                          std::to_string(index) + " is out of bounds for " +
                                                          selector_.name());
    }
    argument_ = argument;
}

Id NSInvocation::invoke() { return target_ ? target_->performSelector(selector_, argument_) : nullptr; }

#pragma once
// A call of a method by its selector on a target, kept to be made later. The method is the one that
// the target's class table holds for the selector (NSClass::addMethod); such methods take at most one
// object argument, the one at index 2 (after the receiver and the selector).

#include "Platform/Foundation/NSObject.h"

class NSInvocation : public NSObject {
    K_CLASS(NSInvocation, NSObject)

    // Raises NSInvalidArgumentException when the target's class has no method for the selector.
    static Ref<NSInvocation> invocationWithTargetSelector(const Id& target, const SEL& selector);

    const Id& target() const { return target_; }
    const SEL& selector() const { return selector_; }
    // Raises NSInvalidArgumentException for an index other than 2.
    void setArgumentAtIndex(const Id& argument, NSInteger index);
    const Id& argument() const { return argument_; }
    // Makes the call and answers the method's result.
    Id invoke();

protected:
    NSInvocation() = default;

private:
    Id target_;
    SEL selector_;
    Id argument_;
};

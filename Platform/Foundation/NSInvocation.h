#pragma once
// A call of a method by its selector on a target, kept to be made later. The method is the one that
// the target's class table holds for the selector (NSClass::addMethod, addMethodWithArguments). The
// selector's signature gives the arguments: one object per ":", at the indices from 2 on (after the
// receiver and the selector); an argument that is not set is nil. A class as target calls the class
// method of that name (NSClass::addClassMethodWithArguments).

#include <vector>

#include "Platform/Foundation/NSObject.h"

class NSInvocation : public NSObject {
    K_CLASS(NSInvocation, NSObject)

    // Raises NSInvalidArgumentException when the target's class has no method for the selector.
    static Ref<NSInvocation> invocationWithTargetSelector(const Id& target, const SEL& selector);

    const Id& target() const { return target_; }
    const SEL& selector() const { return selector_; }
    // Raises NSInvalidArgumentException for an index outside 2 to 1 + the selector's number of arguments.
    void setArgumentAtIndex(const Id& argument, NSInteger index);
    // The argument at the index (nil when not set); raises as setArgumentAtIndex for other indices.
    Id argumentAtIndex(NSInteger index) const;
    // Makes the call and answers the method's result.
    Id invoke();

protected:
    NSInvocation() = default;

private:
    void checkIndex(NSInteger index, const char* method) const;
    Id target_;
    SEL selector_;
    std::vector<Id> arguments_;
};

#pragma once
#include <string_view>

#include "Platform/Foundation/NSObject.h"

// The base of every component of the framework's context. A component is made by the context's
// accessor with initWithContext, keeps its context without owning it (the context owns its components
// and outlives them), and answers its name in the context's table from the class method componentName.


class KAFContext;

class KAFContextComponent : public NSObject {
    K_CLASS(KAFContextComponent, NSObject)

    // Every component class answers its own table name; the base raises KAbstractMethodException.
    static Ref<NSString> componentName();
    // The configuration key path of a component's setting: "KAF.context.components.<componentName>.<key>".
    static Ref<NSString> settingKeyPath(const Ref<NSString>& componentName, std::string_view key);

    // Stores the context (not owned). Subclasses override it, call it first and then set themselves up.
    virtual void initWithContext(const Ref<KAFContext>& context);
    // nil only once the context is gone.
    Ref<KAFContext> context() const { return context_.lock(); }

protected:
    KAFContextComponent() = default;

private:
    Weak<KAFContext> context_;
};

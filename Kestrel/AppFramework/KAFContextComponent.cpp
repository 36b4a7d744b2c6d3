#include "Kestrel/AppFramework/KAFContextComponent.h"

#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KAFContextComponent)

Ref<NSString> KAFContextComponent::componentName() {
    KAbstractMethodException::exceptionWithMethod("componentName", classObject(), classObject().get(), nullptr).raise();
}

void KAFContextComponent::initWithContext(const Ref<KAFContext>& context) { context_ = context; }

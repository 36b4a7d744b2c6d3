/*
 * Defines the component base: componentName raises for any class that does not answer its own,
 * settingKeyPath joins the fixed prefix, name and key, and initWithContext only keeps the context
 * for later calls of context().
 */
#include "Kestrel/AppFramework/KAFContextComponent.h"

#include <string>

#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KAFContextComponent)

Ref<NSString> KAFContextComponent::componentName() {
    KAbstractMethodException::exceptionWithMethod("componentName", classObject(), classObject().get(), nullptr).raise();
}

Ref<NSString> KAFContextComponent::settingKeyPath(const Ref<NSString>& componentName, std::string_view key) {
    // Plain concatenation: components make their key paths in static initialisers.
    std::string path = "KAF.context.components.";
    // A nil name becomes the segment "(null)", so the path keeps the same shape.
    path += componentName ? componentName->utf8() : "(null)";
    path += '.';
    path += key;
    return NSString::fromUTF8(std::move(path));
}

void KAFContextComponent::initWithContext(const Ref<KAFContext>& context) { context_ = context; }

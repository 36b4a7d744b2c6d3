/*
 * Answers whether the sharing manager is on: false without a context, otherwise the
 * configuration's sharingManager.enabled value.
 */
#include "Kestrel/AppFramework/SharingManager/KAFSharingManager.h"

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"

K_DEFINE_CLASS(KAFSharingManager)

bool KAFSharingManager::isEnabled() {
    Ref<KAFContext> ctx = context();
    return ctx && ctx->config()->BOOLForKeyPath(ns("KAF.context.components.sharingManager.enabled"));
}

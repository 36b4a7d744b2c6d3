/*
 * Defines the navigation controller base's class; its behaviour comes from KAFViewBasicController.
 */
#include "Kestrel/AppFramework/View/KAFViewBasicNavigationController.h"

K_DEFINE_CLASS(KAFViewBasicNavigationController)

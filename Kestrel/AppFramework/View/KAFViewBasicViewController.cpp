/*
 * Defines the view controller base's class; its behaviour comes from KAFViewBasicController.
 */
#include "Kestrel/AppFramework/View/KAFViewBasicViewController.h"

K_DEFINE_CLASS(KAFViewBasicViewController)

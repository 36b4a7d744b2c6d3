/*
 * Defines the class of AppContext, the application's framework context subclass.
 */
#include "App/Context/AppContext.h"

#include "Platform/Foundation/NSObject.h"

K_DEFINE_CLASS(AppContext)

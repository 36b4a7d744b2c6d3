#pragma once
// The application's context: the framework's context under the application's name, through which the
// screens reach the one shared object (AppContext::sharedContext() answers the same context as
// KAFContext::sharedContext()).

#include "Kestrel/AppFramework/KAFContext.h"

class AppContext : public KAFContext {
    K_CONTEXT_CLASS(AppContext, KAFContext)

protected:
    AppContext() = default;
};

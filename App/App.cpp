#include "App/App.h"

#include "App/Context/AppContext.h"
#include "App/Delegate/AppDelegate_iPad.h"
#include "App/Delegate/AppDelegate_iPhone.h"
#include "Kestrel/AppFramework/AppFramework.h"

void registerAppClasses() {
    registerFoundationClasses();
    registerAppFrameworkClasses();
    registerClasses<AppDelegate_Shared, AppDelegate_iPhone, AppDelegate_iPad, AppContext>();
}

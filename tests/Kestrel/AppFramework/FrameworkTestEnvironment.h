#pragma once
// The test environment of the framework and what stands on it: the platform's (support/TestEnvironment.h),
// no shared context and no values of the program's options in the configuration. The context of a test is released when the test ends, before the platform
// objects it holds are restored.

#include "Kestrel/AppFramework/AppFramework.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "tests/support/TestEnvironment.h"

class FrameworkTestEnvironment : public TestEnvironment {
public:
    FrameworkTestEnvironment() {
        registerAppFrameworkClasses();
        KAFContext::resetSharedContext();
        KAFConfig::removeLaunchValues();
    }
    ~FrameworkTestEnvironment() override {
        KAFContext::resetSharedContext();
        KAFConfig::removeLaunchValues();
    }
};

#include <gtest/gtest.h>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/QuartzCore/QuartzCore.h"
#include "Platform/UIKit/UIKit.h"

// Register functions of library modules. Every test executable shares this file but links only its own
// target and those below it, so a module's function is declared weak and called when it is linked in.
void registerEncryptionClasses() __attribute__((weak));

int main(int argc, char** argv) {
    registerFoundationClasses();
    registerCoreGraphicsClasses();
    registerQuartzCoreClasses();
    registerUIKitClasses();
    if (registerEncryptionClasses) registerEncryptionClasses();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/QuartzCore/QuartzCore.h"
#include "Platform/UIKit/UIKit.h"

int main(int argc, char** argv) {
    registerFoundationClasses();
    registerCoreGraphicsClasses();
    registerQuartzCoreClasses();
    registerUIKitClasses();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

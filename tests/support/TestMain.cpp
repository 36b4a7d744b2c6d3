#include <gtest/gtest.h>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIKit.h"

int main(int argc, char** argv) {
    registerFoundationClasses();
    registerCoreGraphicsClasses();
    registerUIKitClasses();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

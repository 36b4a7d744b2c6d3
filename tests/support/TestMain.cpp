#include <gtest/gtest.h>

#include "Platform/CoreGraphics/CoreGraphics.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/QuartzCore/QuartzCore.h"
#include "Platform/UIKit/UIKit.h"
#ifdef KESTREL_UI_KIT
#include "Kestrel/Animation/Animation.h"
#endif

int main(int argc, char** argv) {
    registerFoundationClasses();
    registerCoreGraphicsClasses();
    registerQuartzCoreClasses();
    registerUIKitClasses();
#ifdef KESTREL_UI_KIT
    registerAnimationClasses();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

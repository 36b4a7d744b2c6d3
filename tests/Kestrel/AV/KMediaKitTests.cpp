// The media kit's registration reaches the classes of the kits it links and of each of its modules.
#include <gtest/gtest.h>

#include "Kestrel/AV/Kit/KMediaKit.h"
#include "Kestrel/View/Kit/KUIKit.h"
#include "Platform/Foundation/NSObject.h"

namespace {

TEST(MediaKitRegistration, RegistersTheUserInterfaceKitAndEachMediaModule) {
    registerKestrelMediaKit();
    registerKestrelUIKit();
    registerKestrelMediaKit();
    for (const char* name : {"UIView", "HTTPRequest", "KEncryptionSHA256Digest", "KAlertController",
                             "KNullImageCommand", "KSpinImageCommand", "KDrawingDrawStrokePatternChalk",
                             "KCameraPreviewView", "KMediaPicker", "KAVTranscoder", "KMailComposer"}) {
        EXPECT_NE(NSClassFromString(name), nullptr) << name;
    }
}

}  // namespace

#include "Platform/UIKit/UIKit.h"

#include "Platform/UIKit/UIApplication.h"

void registerUIKitClasses() {
    registerClasses<UIResponder, UIApplication, UIColor, UIFont, UIImage, UIBezierPath, UIScreen, UIDevice>();
}

// The program: starts the platform's application loop with the process's arguments and no principal
// or delegate class, so the delegate is the class that the main interface file of the device's idiom
// names. (The platform's autorelease pool has no counterpart: references release themselves.)

#include "App/App.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIApplicationMain.h"

int main(int argc, char** argv) {
    registerAppClasses();
    return UIApplicationMain(argc, argv, nullptr, nullptr);
}

// What the source files of the headless driver's events share.
#pragma once

#include <string>

class UIApplication;

// The device's events: "location", "render", "passcode" and "keyboard" (UIApplication::sendEvent has
// checked the name and that an argument is given). Answers false with a message when the event fails.
bool UIApplicationSendDeviceEvent(UIApplication& application, const std::string& name, const std::string& argument,
                                  std::string* message);

#pragma once
// The status bar's network activity indicator: whether the application shows it. It belongs to the
// application object (UIApplication::sharedApplication()); a new application object starts with it
// hidden.

#include "Platform/Foundation/NSObject.h"

bool UIApplicationIsNetworkActivityIndicatorVisible(const Id& application);
void UIApplicationSetNetworkActivityIndicatorVisible(const Id& application, bool visible);

#pragma once
// The base of the application, the application delegate, views and view controllers.

#include "Platform/Foundation/Foundation.h"

class UIResponder : public NSObject {
    K_CLASS(UIResponder, NSObject)

protected:
    UIResponder() = default;
};

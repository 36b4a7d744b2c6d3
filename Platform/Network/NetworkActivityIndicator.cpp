#include "Platform/Network/NetworkActivityIndicator.h"

namespace {
// The application object that shows the indicator; it is hidden for any other.
Weak<NSObject> shownBy;
}  // namespace

bool UIApplicationIsNetworkActivityIndicatorVisible(const Id& application) {
    return application && shownBy.lock() == application;
}

void UIApplicationSetNetworkActivityIndicatorVisible(const Id& application, bool visible) {
    if (visible) {
        shownBy = application;
    } else if (UIApplicationIsNetworkActivityIndicatorVisible(application)) {
        shownBy.reset();
    }
}

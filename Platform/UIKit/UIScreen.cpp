/*
 * Holds one main screen, created lazily and never freed. configureMainScreen changes that screen
 * in place, while resetMainScreen swaps in a fresh default one, so references taken earlier keep
 * the old values.
 */
#include "Platform/UIKit/UIScreen.h"

#include "Platform/Foundation/NSArray.h"

K_DEFINE_CLASS(UIScreen)

namespace {
Ref<UIScreen>& mainInstance() {
    static Ref<UIScreen>* screen = new Ref<UIScreen>();
    return *screen;
}
}  // namespace

Ref<UIScreen> UIScreen::mainScreen() {
    auto& screen = mainInstance();
    if (!screen) screen = make<UIScreen>();
    return screen;
}

Ref<NSArray> UIScreen::screens() { return NSArray::arrayWithObject(mainScreen()); }

void UIScreen::configureMainScreen(CGSize size, CGFloat scale) {
    auto screen = mainScreen();
    screen->size_ = size;
    // A scale of zero or less falls back to 1.
    screen->scale_ = scale > 0 ? scale : 1;
}

void UIScreen::resetMainScreen() { mainInstance() = make<UIScreen>(); }

/*
 * Makes a search bar and initialises it with the given frame.
 */
#include "Platform/UIKit/UISearchBar.h"

K_DEFINE_CLASS(UISearchBar)

Ref<UISearchBar> UISearchBar::searchBarWithFrame(CGRect frame) {
    auto bar = make<UISearchBar>();
    bar->initWithFrame(frame);
    return bar;
}

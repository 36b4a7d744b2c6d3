#pragma once
// Fitting a text view to its text.

#include "Platform/UIKit/UITextView.h"

// Keeps the view's origin and makes its frame as large as its text needs when laid out within the
// view's present width (the widest line when narrower), plus 5 points of height.
void resizeToFit(const Ref<UITextView>& textView);

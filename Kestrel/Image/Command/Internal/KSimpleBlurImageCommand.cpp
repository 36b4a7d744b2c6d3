/*
 * Blurs by drawing the image shifted diagonally in four directions, one step further each time,
 * with alpha falling on a Gaussian curve set by the blur factor. Validation refuses factors and
 * thresholds for which the steps would not end. The drawing goes through KImageCommandDrawEffect,
 * which gives the closure the context, the upright bitmap and the size.
 */
#include "Kestrel/Image/Command/Internal/KSimpleBlurImageCommand.h"

#include <algorithm>
#include <cmath>

#include "Kestrel/Image/Command/Internal/KImageCommandBitmap.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/UIKit/UIImage.h"

const Ref<NSString> KSimpleBlurImageCommandBlurFactorOption = ns("KSimpleBlurImageCommandBlurFactorOption");
const Ref<NSString> KSimpleBlurImageCommandOptionBlurThresholdOption =
    ns("KSimpleBlurImageCommandOptionBlurThresholdOption");

K_DEFINE_IMAGE_COMMAND_CLASS(KSimpleBlurImageCommand)

void KSimpleBlurImageCommand::init() {
    KImageCommand::init();
    addOption(KSimpleBlurImageCommandBlurFactorOption, NSNumber::classObject(), false, NSNumber::numberWithDouble(1.0));
    addOption(KSimpleBlurImageCommandOptionBlurThresholdOption, NSNumber::classObject(), false, NSNumber::numberWithDouble(0.1));
}

void KSimpleBlurImageCommand::optionsStoreValidate(const Ref<KOptionsStore>& store) {
    auto number = [&](const Ref<NSString>& option) {
        auto value = as<NSNumber>(store->valueForOption(option));
        // A missing or non-number value reads as 0, so a missing threshold is refused while a
        // missing factor passes.
        return value ? value->doubleValue() : 0.0;
    };
    // Written so that NaN fails too.
    KInvalidArgumentException::throwExceptionWithArgumentName(
        "KSimpleBlurImageCommandBlurFactorOption", store->valueForOption(KSimpleBlurImageCommandBlurFactorOption), this,
        "optionsStoreValidate:", nullptr, number(KSimpleBlurImageCommandBlurFactorOption) >= 0);
    // Compared as a float, as applyCommand uses it: 1e-50 is above 0 as a double but 0 as a float,
    // so it is refused here.
    KInvalidArgumentException::throwExceptionWithArgumentName(
        "KSimpleBlurImageCommandOptionBlurThresholdOption",
        store->valueForOption(KSimpleBlurImageCommandOptionBlurThresholdOption), this, "optionsStoreValidate:", nullptr,
        static_cast<float>(number(KSimpleBlurImageCommandOptionBlurThresholdOption)) > 0);
}

void KSimpleBlurImageCommand::applyCommand() {
    double factor = doubleOption(KSimpleBlurImageCommandBlurFactorOption);
    auto threshold = static_cast<float>(doubleOption(KSimpleBlurImageCommandOptionBlurThresholdOption));
    setAfterImage(KImageCommandDrawEffect(beforeImage(), [&](const CGContextRef& context, const CGImageRef& bitmap,
                                                             CGSize size) {
        CGRect rect = CGRectMake(0, 0, size.width, size.height);
        // Copies shifted by the larger side or more lie wholly outside the bitmap: the steps end there too.
        const int lastVisibleStep = static_cast<int>(std::ceil(std::max(size.width, size.height)));
        // Step 1 always has alpha 1, so a threshold above 1 would stop after it; skipping the loop
        // draws no step at all.
        if (threshold <= 1) {
            for (int g = 1;; ++g) {
                // The unshifted distance has the full weight for every factor (also 0, where the formula
                // divides 0 by 0).
                double alpha = g == 1 ? 1.0 : std::exp(-double(g - 1) * (g - 1) / (2 * factor));
                // One alpha serves all four copies of the step.
                CGContextSetAlpha(context, static_cast<CGFloat>(alpha));
                const CGFloat shifts[4][2] = {{CGFloat(g), CGFloat(g)},
                                              {CGFloat(-g), CGFloat(-g)},
                                              {CGFloat(g), CGFloat(-g)},
                                              {CGFloat(-g), CGFloat(g)}};
                for (const auto& shift : shifts) {
                    // Each shift is undone before the next; otherwise the translations would add
                    // up.
                    CGContextSaveGState(context);
                    CGContextTranslateCTM(context, shift[0], shift[1]);
                    CGContextDrawImage(context, rect, bitmap);
                    CGContextRestoreGState(context);
                }
                // The step is drawn before the test, so the first step below the threshold is
                // still drawn.
                if (alpha < threshold || g >= lastVisibleStep) break;
            }
        }
    }));
}

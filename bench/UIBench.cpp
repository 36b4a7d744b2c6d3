// The user interface's two costs that matter on a screen: one frame of the animation engine with 100
// layer animations running (goal: at most 0.5% of a 16.7 ms frame), and rendering a phone-sized window
// (640 x 1136 pixels) of about 30 views to a PNG file, beside Cairo alone filling a surface of that size
// with the same picture and encoding it (goal: at most 1.15 times).

#include <cairo.h>
#include <unistd.h>

#include <string>

#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/CoreGraphics/CoreGraphicsClasses.h"
#include "Platform/Foundation/FoundationClasses.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAAnimationEngine.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/QuartzCoreClasses.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIGraphics.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIKitClasses.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UINavigationBar.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIToolbar.h"
#include "Platform/UIKit/UIView.h"
#include "Platform/UIKit/UIWindow.h"
#include "support/RatioReporter.h"

namespace {
std::string scratchPath() { return "/tmp/kestrel-uibench-" + std::to_string(getpid()) + ".png"; }

void BM_EngineFrameWith100Animations(benchmark::State& state) {
    std::vector<Ref<CALayer>> layers;
    for (int i = 0; i < 100; ++i) {
        auto layer = CALayer::layer();
        layer->setFrame(CGRectMake(0, CGFloat(i * 5), 50, 5));
        // Long enough to run for the whole measurement, and of the kinds the screens use.
        auto move = CABasicAnimation::animationWithKeyPath(ns(i % 2 ? "position" : "opacity"));
        if (i % 2) {
            move->setToValue(NSValue::valueWithCGPoint(CGPointMake(300, CGFloat(i * 5))));
        } else {
            move->setFromValue(ns(0.0));
        }
        move->setDuration(1e6);
        layer->addAnimation(move, ns("bench"));
        layers.push_back(layer);
    }
    CAAnimationEngine& engine = CAAnimationEngine::shared();
    engine.tick();  // every animation has started
    for (auto _ : state) engine.tick();
    for (auto& layer : layers) layer->removeAllAnimations();
}
BENCHMARK(BM_EngineFrameWith100Animations)->Unit(benchmark::kMicrosecond);

// A screen like the application's: bars, labels, buttons, an image and coloured panels.
Ref<UIWindow> makeScreen() {
    UIScreen::configureMainScreen(CGSizeMake(320, 568), 2);
    auto window = UIWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    auto bar = UINavigationBar::barWithFrame(CGRectMake(0, 20, 320, 44));
    bar->pushNavigationItem(UINavigationItem::itemWithTitle(ns("Scan")));
    window->addSubview(bar);
    for (int i = 0; i < 8; ++i) {
        auto label = UILabel::labelWithFrame(CGRectMake(10, CGFloat(70 + i * 30), 300, 24));
        label->setText(NSString::stringWithFormat("Line %d of the instructions, read aloud", i));
        window->addSubview(label);
    }
    for (int i = 0; i < 8; ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeSystem);
        button->setTitle(NSString::stringWithFormat("Button %d", i), UIControlStateNormal);
        button->setFrame(CGRectMake(CGFloat(10 + (i % 4) * 75), CGFloat(320 + (i / 4) * 40), 70, 30));
        window->addSubview(button);
    }
    for (int i = 0; i < 10; ++i) {
        auto panel = UIView::viewWithFrame(CGRectMake(CGFloat(10 + i * 30), 420, 25, 60));
        panel->setBackgroundColor(UIColor::colorWithHue(CGFloat(i) / 10, 0.8f, 0.9f, 1));
        panel->layer()->setCornerRadius(4);
        window->addSubview(panel);
    }
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(40, 40), false, 2);
    UIColor::orangeColor()->setFill();
    UIRectFill(CGRectMake(0, 0, 40, 40));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto imageView = UIImageView::imageViewWithImage(image);
    imageView->setCenter(CGPointMake(160, 510));
    window->addSubview(imageView);
    auto toolbar = UIToolbar::toolbarWithFrame(CGRectMake(0, 524, 320, 44));
    toolbar->setItems(nsarray({UIBarButtonItem::itemWithTitle(ns("Next"), UIBarButtonItemStylePlain, nullptr, SEL())}));
    window->addSubview(toolbar);
    return window;
}

void BM_RenderWindowToPNG(benchmark::State& state) {
    auto window = makeScreen();
    std::string path = scratchPath();
    auto target = ns(path);
    UIViewRenderToPNGFile(window, target);  // first display of every view's content
    for (auto _ : state) {
        // Every view redraws its content, as after a change of the whole screen.
        std::function<void(const Ref<UIView>&)> dirty = [&](const Ref<UIView>& view) {
            view->setNeedsDisplay();
            for (const auto& subview : view->subviews()) dirty(subview);
        };
        dirty(window);
        if (!UIViewRenderToPNGFile(window, target)) state.SkipWithError("could not write the PNG file");
    }
    unlink(path.c_str());
}
BENCHMARK(BM_RenderWindowToPNG)->Unit(benchmark::kMillisecond);

// Cairo alone making the same picture: the window's pixels, rendered once beforehand, fill a new surface
// of the same size, which is then encoded the same way. What the ratio adds on top is the cost of the
// views drawing themselves.
void BM_CairoFillAndEncode(benchmark::State& state) {
    std::string path = scratchPath();
    if (!UIViewRenderToPNGFile(makeScreen(), ns(path))) {
        state.SkipWithError("could not write the PNG file");
        return;
    }
    cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
    for (auto _ : state) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1136);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        if (cairo_surface_write_to_png(surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
            state.SkipWithError("could not write the PNG file");
        }
        cairo_surface_destroy(surface);
    }
    cairo_surface_destroy(picture);
    unlink(path.c_str());
}
BENCHMARK(BM_CairoFillAndEncode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    registerFoundationClasses();
    registerCoreGraphicsClasses();
    registerQuartzCoreClasses();
    registerUIKitClasses();
    PlatformClock::useRealClock();
    initializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The window's rendering draws text and views besides filling; the ratio says what that costs.
    reporter.printRatios({RatioGoal{"BM_RenderWindowToPNG", "BM_CairoFillAndEncode", 1.15}});
    reporter.printFrameShares({FrameGoal{"BM_EngineFrameWith100Animations",
                                         "One frame of the animation engine with 100 layer animations", 0.5}});
    benchmark::Shutdown();
    return 0;
}

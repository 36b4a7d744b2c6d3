#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KRotatableView.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/UIKit/UIWindow.h"
#include "tests/support/UITestCase.h"

namespace {
constexpr double kPi = std::numbers::pi;

class WheelRecorder : public KRotatableViewDelegate {
public:
    struct Turn {
        float from, to;
        NSTimeInterval interval;
    };
    void rotatableViewDidRotateFromAngleToAngleInTimeInterval(const Ref<KRotatableView>&, float from, float to,
                                                              NSTimeInterval interval) override {
        steps.push_back({from, to, interval});
    }
    void rotatableViewWillRotateFromAngleToAngleInTimeInterval(const Ref<KRotatableView>&, float from, float to,
                                                               NSTimeInterval interval) override {
        coasts.push_back({from, to, interval});
    }
    std::vector<Turn> steps;
    std::vector<Turn> coasts;
};

// The angle of a layer's rotation about z.
double rotationOf(const CATransform3D& t) { return std::atan2(t.m12, t.m11); }
}  // namespace

class RotatableView : public UITestCase {
protected:
    void SetUp() override {
        UITestCase::SetUp();
        window = UIWindow::windowWithFrame(CGRectMake(0, 0, 320, 568));
        window->makeKeyAndVisible();
        wheel = KRotatableView::viewWithFrame(CGRectMake(0, 0, 240, 240));
        wheel->setDelegate(recorder);
        window->addSubview(wheel);
    }
    // The point on the circle of radius 100 about the wheel's centre at the angle (y down).
    static CGPoint onCircle(double angle) {
        return CGPointMake(CGFloat(120 + 100 * std::cos(angle)), CGFloat(120 + 100 * std::sin(angle)));
    }
    // A drag along the circle: down at the first angle, a move every `interval` seconds through the
    // others; up at the last angle after `rest` seconds (at once when 0).
    void drag(const std::vector<double>& angles, NSTimeInterval interval, NSTimeInterval rest = 0) {
        auto touch = window->beginTouch(onCircle(angles.front()));
        ASSERT_TRUE(touch);
        for (size_t i = 1; i < angles.size(); ++i) {
            advance(interval);
            window->moveTouch(touch, onCircle(angles[i]));
        }
        advance(rest);
        window->endTouch(touch, onCircle(angles.back()));
    }
    static std::vector<double> steps(double from, double step, int count) {
        std::vector<double> angles;
        for (int i = 0; i <= count; ++i) angles.push_back(from + step * i);
        return angles;
    }

    Ref<UIWindow> window;
    Ref<KRotatableView> wheel;
    std::shared_ptr<WheelRecorder> recorder = std::make_shared<WheelRecorder>();
};

TEST_F(RotatableView, DraggingTurnsTheWheelByTheAngleSweptAboutItsCentre) {
    EXPECT_EQ(wheel->rotatingView()->frame(), CGRectMake(20, 20, 200, 200));

    // A quarter turn counter-clockwise on screen, from the right of the centre to above it, slowly.
    auto touch = window->beginTouch(CGPointMake(220, 120));
    advance(0.6);
    window->moveTouch(touch, onCircle(-kPi / 4));
    advance(0.01);  // too soon after the last sample: no sample
    window->moveTouch(touch, onCircle(-kPi / 3));
    ASSERT_EQ(recorder->steps.size(), 1u);
    advance(0.6);
    window->moveTouch(touch, CGPointMake(120, 20));
    ASSERT_EQ(recorder->steps.size(), 2u);
    EXPECT_NEAR(wheel->rotationAngle(), -kPi / 2, 1e-5);
    EXPECT_NEAR(recorder->steps[1].from, -kPi / 4, 1e-5);
    EXPECT_NEAR(recorder->steps[1].interval, 0.61, 1e-5);
    EXPECT_NEAR(rotationOf(wheel->rotatingView()->layer()->transform()), -kPi / 2, 1e-5);
    // Resting for more than half a second before lifting the finger gives no coast.
    advance(0.7);
    window->endTouch(touch, CGPointMake(120, 20));
    EXPECT_TRUE(recorder->coasts.empty());
    EXPECT_FALSE(wheel->deccelerationAnimationIsRunning());
    EXPECT_NEAR(wheel->rotationAngle(), -kPi / 2, 1e-5);

    // Round the left of the centre, where the angle of a point jumps from pi to -pi: every step stays
    // small and the angle adds up.
    recorder->steps.clear();
    drag(steps(kPi - 0.25, 0.1, 5), 0.6, 0.6);
    ASSERT_EQ(recorder->steps.size(), 6u);  // five moves and the lift where the last one ended
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(recorder->steps[i].to - recorder->steps[i].from, 0.1, 1e-4);
    EXPECT_TRUE(recorder->coasts.empty());
    EXPECT_NEAR(wheel->rotationAngle(), -kPi / 2 + 0.5, 1e-4);
}

TEST_F(RotatableView, AFlingCoastsToItsFinalAngleAndAFastOneIsCapped) {
    // 0.06 rad every 0.03 s: 2 rad/s, smoothed over seven samples to 2 x (1 - 1/128); the lift at the
    // moment of the last move adds no speed.
    drag(steps(0, 0.06, 7), 0.03);
    double v = 2 * (1 - 1.0 / 128);
    ASSERT_EQ(recorder->coasts.size(), 1u);
    EXPECT_NEAR(recorder->coasts[0].from, 0.42, 1e-4);
    EXPECT_NEAR(recorder->coasts[0].to, 0.42 + 0.5 * v, 1e-3);
    EXPECT_EQ(recorder->coasts[0].interval, 1.0);
    EXPECT_TRUE(wheel->deccelerationAnimationIsRunning());
    advance(0.5);
    double halfway = rotationOf(wheel->rotatingView()->layer()->presentationLayer()->transform());
    EXPECT_NEAR(halfway, 0.42 + 0.375 * v, 5e-3);
    advance(0.6);
    EXPECT_FALSE(wheel->deccelerationAnimationIsRunning());
    EXPECT_NEAR(wheel->rotationAngle(), 0.42 + 0.5 * v, 1e-3);
    EXPECT_NEAR(rotationOf(wheel->rotatingView()->layer()->transform()), 0.42 + 0.5 * v, 1e-3);
    EXPECT_TRUE(wheel->isUserInteractionEnabled());

    // 0.6 rad every 0.03 s is 20 rad/s, held to 10; lifted at the moment of the last move (no time
    // between the last two samples), it still coasts 5 rad.
    wheel->setRotationAngle(0);
    recorder->coasts.clear();
    auto touch = window->beginTouch(onCircle(0));
    for (int i = 1; i <= 5; ++i) {
        advance(0.03);
        window->moveTouch(touch, onCircle(0.6 * i));
    }
    window->endTouch(touch, onCircle(3.0));
    ASSERT_EQ(recorder->coasts.size(), 1u);
    EXPECT_NEAR(recorder->coasts[0].to - recorder->coasts[0].from, 5, 1e-4);
    // Stopped half-way, the wheel stays where the coast had brought it.
    advance(0.5);
    wheel->stopDeccelerationAnimation();
    EXPECT_NEAR(wheel->rotationAngle(), 3.0 + 0.375 * 10, 1e-3);
    EXPECT_FALSE(wheel->deccelerationAnimationIsRunning());
}

TEST_F(RotatableView, AFingerStopsACoastAndAFlingReplacesIt) {
    drag(steps(0, 0.06, 7), 0.03);
    advance(0.5);
    // Down during the coast: the wheel stops where it is under the finger.
    auto touch = window->beginTouch(onCircle(1));
    EXPECT_FALSE(wheel->deccelerationAnimationIsRunning());
    double stopped = wheel->rotationAngle();
    EXPECT_GT(stopped, 0.42 + 0.3);
    EXPECT_NEAR(rotationOf(wheel->rotatingView()->layer()->presentationLayer()->transform()), stopped, 1e-4);
    window->cancelTouch(touch);
    EXPECT_NEAR(wheel->rotationAngle(), stopped, 1e-6);

    // An animated turn replaces a coast; the replaced coast's end changes nothing.
    drag(steps(0, 0.06, 7), 0.03);
    advance(0.2);
    wheel->setRotationAngleAnimated(0.5f, 1);
    advance(1.5);
    EXPECT_FLOAT_EQ(wheel->rotationAngle(), 0.5f);
    EXPECT_NEAR(rotationOf(wheel->rotatingView()->layer()->presentationLayer()->transform()), 0.5, 1e-4);
    // A finger on the turned wheel takes it where it shows.
    touch = window->beginTouch(onCircle(0));
    EXPECT_FALSE(wheel->deccelerationAnimationIsRunning());
    EXPECT_NEAR(rotationOf(wheel->rotatingView()->layer()->transform()), 0.5, 1e-5);
    window->cancelTouch(touch);
}

TEST_F(RotatableView, ACancelledDragLeavesItsAngleBehind) {
    auto touch = window->beginTouch(onCircle(0));
    for (int i = 1; i <= 4; ++i) {
        advance(0.1);
        window->moveTouch(touch, onCircle(0.25 * i));
    }
    EXPECT_NEAR(wheel->rotationAngle(), 1.0, 1e-4);
    window->cancelTouch(touch);
    EXPECT_TRUE(recorder->coasts.empty());
    // The next drag's first step sets the angle of the finger afresh.
    drag(steps(0, 0.1, 2), 0.6, 0.6);
    EXPECT_NEAR(wheel->rotationAngle(), 0.2, 1e-4);
    EXPECT_NEAR(rotationOf(wheel->rotatingView()->layer()->transform()), 0.2, 1e-4);
}

TEST_F(RotatableView, AngleStylesAndTheirErrors) {
    wheel->setRotationAngleAnimated(1.0f, 0);
    EXPECT_NEAR(rotationOf(wheel->rotatingView()->layer()->transform()), 1.0, 1e-6);
    wheel->setRotationAngleAnimated(2.0f, 2);
    EXPECT_FLOAT_EQ(wheel->rotationAngle(), 1.0f);
    wheel->setRotationAngleAnimated(2.0f, 1);
    EXPECT_FLOAT_EQ(wheel->rotationAngle(), 2.0f);
    advance(1.5);
    // The animation stays and shows the angle; the layer's own transform is unchanged.
    EXPECT_NEAR(rotationOf(wheel->rotatingView()->layer()->presentationLayer()->transform()), 2.0, 1e-4);
    EXPECT_NEAR(rotationOf(wheel->rotatingView()->layer()->transform()), 1.0, 1e-6);
    EXPECT_THROW(wheel->setRotationAngleAnimated(0, 7), KInvalidArgumentException);
    EXPECT_THROW(wheel->deccelerationAnimationInitialVelocity(), KLogicException);
}

/*
 * Checks layer geometry and drawing. One test builds a small tree and checks derived frame values,
 * point conversion, hit testing, sublayer order and key-value access. The other renders a tree
 * into a 40 by 40 bitmap and reads single pixels to check backgrounds, borders, a shape's path and
 * an animation that moves only what is drawn.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "tests/support/UITestCase.h"

class Layer : public UITestCase {};

TEST_F(Layer, GeometryTreeAndConversions) {
    auto root = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 320, 480));
    auto child = CALayer::layer();
    child->setFrame(CGRectMake(10, 20, 100, 50));
    // Position is the frame's centre: (10 + 100/2, 20 + 50/2) = (60, 45); bounds keep the size
    // with a zero origin.
    EXPECT_EQ(child->position(), CGPointMake(60, 45));
    EXPECT_EQ(child->bounds(), CGRectMake(0, 0, 100, 50));
    root->addSublayer(child);
    EXPECT_EQ(child->superlayer(), root);
    EXPECT_EQ(child->convertPointToLayer(CGPointMake(0, 0), root), CGPointMake(10, 20));
    // (15, 25) falls inside the child's frame, 10..110 by 20..70, so the child answers; (200, 200)
    // lies outside it but inside the root, so the root answers.
    EXPECT_EQ(root->hitTest(CGPointMake(15, 25)), child);
    EXPECT_EQ(root->hitTest(CGPointMake(200, 200)), root);

    // A quarter turn about the centre: the frame becomes the turned bounding box.
    child->setAffineTransform(CGAffineTransformMakeRotation(std::numbers::pi_v<float> / 2));
    CGRect frame = child->frame();
    EXPECT_NEAR(frame.size.width, 50, 1e-4);
    EXPECT_NEAR(frame.size.height, 100, 1e-4);

    auto above = CALayer::layer(), below = CALayer::layer();
    root->insertSublayerAbove(above, child);
    root->insertSublayerBelow(below, child);
    // Above goes after the child and below goes before it, so the order is below, child, above.
    ASSERT_EQ(root->sublayerList().size(), 3u);
    EXPECT_EQ(root->sublayerList()[0], below);
    EXPECT_EQ(root->sublayerList()[2], above);
    above->removeFromSuperlayer();
    EXPECT_EQ(root->sublayers()->count(), 2u);

    root->setValueForKeyPath(ns(0.5), ns("opacity"));
    EXPECT_EQ(root->opacity(), 0.5f);
    root->setValueForKeyPath(ns("free"), ns("anyKey"));
    EXPECT_TRUE(root->valueForKeyPath(ns("anyKey"))->isEqual(ns("free")));
}

TEST_F(Layer, RendersBackgroundsBordersTransformsAndAnimatedValues) {
    auto root = CALayer::layer();
    root->setBounds(CGRectMake(0, 0, 40, 40));
    root->setBackgroundColor(CGColorCreateGenericRGB(1, 1, 1, 1));
    auto box = CALayer::layer();
    box->setFrame(CGRectMake(0, 0, 20, 20));
    box->setBackgroundColor(CGColorCreateGenericRGB(1, 0, 0, 1));
    box->setBorderWidth(2);
    box->setBorderColor(CGColorCreateGenericRGB(0, 0, 1, 1));
    root->addSublayer(box);
    auto shape = CAShapeLayer::layer();
    shape->setFrame(CGRectMake(20, 20, 20, 20));
    shape->setPath(CGPathCreateWithRect(CGRectMake(0, 0, 10, 10), nullptr));
    shape->setFillColor(CGColorCreateGenericRGB(0, 1, 0, 1));
    root->addSublayer(shape);

    auto render = [&] {
        auto context = CGBitmapContextCreate(nullptr, 40, 40, 8, 0, nullptr, 0);
        // Rendering draws in UIKit's orientation: flip the bitmap context's y axis.
        CGContextTranslateCTM(context, 0, 40);
        CGContextScaleCTM(context, 1, -1);
        root->renderInContext(context);
        return CGBitmapContextCreateImage(context);
    };
    auto image = render();
    EXPECT_EQ(image->pixelAt(10, 10), 0xFF0000FFu);   // red inside
    EXPECT_EQ(image->pixelAt(0, 10), 0x0000FFFFu);    // blue border
    EXPECT_EQ(image->pixelAt(30, 30), 0xFFFFFFFFu);   // white background
    // The shape's 10 by 10 path starts at its frame origin and covers root 20..30, so (25, 25) is
    // green and (30, 30) lies just past it on the white background.
    EXPECT_EQ(image->pixelAt(25, 25), 0x00FF00FFu);   // the shape's green square

    // An animation moves the box as rendered, while its model stays.
    auto move = CABasicAnimation::animationWithKeyPath(ns("position"));
    move->setToValue(NSValue::valueWithCGPoint(CGPointMake(30, 10)));
    move->setDuration(1);
    box->addAnimation(move, ns("move"));
    // Advancing to just under the one-second duration keeps the animation running with the box
    // centred near (30, 10). Its red then covers (30, 10) and uncovers (10, 10), while position()
    // still reports the model value.
    advance(1 - 1e-6);
    image = render();
    EXPECT_EQ(image->pixelAt(30, 10), 0xFF0000FFu);
    EXPECT_EQ(image->pixelAt(10, 10), 0xFFFFFFFFu);
    EXPECT_EQ(box->position(), CGPointMake(10, 10));

    box->setOpacity(0);
    box->removeAllAnimations();
    EXPECT_EQ(render()->pixelAt(10, 10), 0xFFFFFFFFu);
}

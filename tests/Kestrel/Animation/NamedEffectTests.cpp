/*
 * Checks the named composite effects: their default durations, how a duration set on the effect is
 * split among its fixed children, the scale each child targets, and the layer state each leaves
 * behind. Each test builds an effect, hands it a layer, starts it and moves the fixture's clock
 * with advance(), reading the presentation layer during the run and the model layer after it.
 * Options set on an effect are checked on the children they are passed down to, and every effect
 * refuses to have its children replaced. The last test makes each animation class by name, as
 * configuration does.
 */
#include <gtest/gtest.h>

#include "tests/Kestrel/Animation/AnimationTestSupport.h"

namespace {
// The presentation layer's x scale, which shows the in-flight value; the model layer only changes
// when an animation stops.
float scaleXOf(const Ref<CALayer>& layer) {
    return layer->presentationLayer()->transform().m11;
}

// Unboxes a child's ScaleTo option, stored as an NSValue holding a KTransformScale.
KTransformScale scaleToOf(const Ref<KAnimation>& animation) {
    return as<NSValue>(animation->valueForOption(KSingleLayerTransformScaleAnimationScaleToOption))
        ->get<KTransformScale>();
}
}  // namespace

class NamedEffect : public AnimationTest {};

// Each duration is read from a freshly made effect with no option set.
TEST_F(NamedEffect, DefaultDurationsComeFromTheFreshChildren) {
    EXPECT_DOUBLE_EQ(KGrowAndFadeInAnimation::animation()->duration(), 0.2);
    EXPECT_DOUBLE_EQ(KExplodeAndFadeOutAnimation::animation()->duration(), 0.2);
    EXPECT_DOUBLE_EQ(KGrowWithDoubleBounceAnimation::animation()->duration(), 0.6);
    EXPECT_DOUBLE_EQ(KShrinkWithDoubleBounceAnimation::animation()->duration(), 0.6);
    EXPECT_DOUBLE_EQ(KExplodeAndFadeOutWithBounceAnimation::animation()->duration(), 0.4);

    // A fresh grow-and-fade-in without any option runs 0.2 s.
    auto layer = makeLayer();
    // The layer starts hidden and at a tenth of its size, so the run has something to grow and
    // fade in.
    layer->setOpacity(0);
    layer->setTransform(CATransform3DMakeScale(0.1f, 0.1f, 1));
    auto grow = KGrowAndFadeInAnimation::animation();
    grow->setLayer(layer);
    // Handing the layer to the group also hands it to its grow child.
    EXPECT_EQ(grow->growAnimation()->layer(), layer);
    EventLog log;
    log.watch(grow, "grow");
    grow->start();
    // 0.19 s is just short of the 0.2 s run, so only the start events have fired.
    advance(0.19);
    EXPECT_EQ(log.take(), (Events{"grow willStart", "grow didStart"}));
    // This reaches 0.21 s, past the end, so the stop events report finished (YES) and the model
    // holds full opacity and the identity transform.
    advance(0.02);
    EXPECT_EQ(log.take(), (Events{"grow willStop YES", "grow didStop YES"}));
    EXPECT_FLOAT_EQ(layer->opacity(), 1);
    EXPECT_EQ(layer->transform(), CATransform3DIdentity);
}

// With 0.6 s set, the children get 0.3, 0.1 and 0.2 s; the sixth and third are written as
// single-precision values, so the products match exactly.
TEST_F(NamedEffect, GrowWithDoubleBounceDividesItsDurationAHalfASixthAndAThird) {
    auto bounce = KGrowWithDoubleBounceAnimation::animation();
    bounce->setDuration(0.6);
    EXPECT_NEAR(bounce->firstAnimation()->duration(), 0.3, 1e-7);
    EXPECT_DOUBLE_EQ(bounce->secondAnimation()->duration(), 0.6 * 0.1666666716337204);
    EXPECT_DOUBLE_EQ(bounce->thirdAnimation()->duration(), 0.6 * 0.3333333432674408);
    EXPECT_EQ(scaleToOf(bounce->firstAnimation()), (KTransformScale{1.1f, 1.1f, 1}));
    EXPECT_EQ(scaleToOf(bounce->secondAnimation()), (KTransformScale{0.9f, 0.9f, 1}));
    EXPECT_EQ(scaleToOf(bounce->thirdAnimation()), (KTransformScale{1, 1, 1}));

    auto layer = makeLayer();
    bounce->setLayer(layer);
    bounce->start();
    // At 0.2999 s the first child is about to end, so the layer is at its 1.1 overshoot.
    advance(0.3 - 1e-4);
    EXPECT_NEAR(scaleXOf(layer), 1.1, 1e-3);
    // This reaches 0.4001 s, just past the end of the 0.1 s second child, so the layer is at 0.9.
    advance(0.1 + 2e-4);
    EXPECT_NEAR(scaleXOf(layer), 0.9, 1e-3);
    // At 0.6001 s the third child has settled the scale back at identity.
    advance(0.2);
    EXPECT_TRUE(bounce->isStopped());
    EXPECT_EQ(layer->transform(), CATransform3DIdentity);
}

// A 1.2 s shrink splits into 0.4, 0.2 and 0.6 s, the reverse order of the grow's shares.
TEST_F(NamedEffect, ShrinkWithDoubleBounceEndsAlmostGone) {
    auto shrink = KShrinkWithDoubleBounceAnimation::animation();
    shrink->setDuration(1.2);
    EXPECT_NEAR(shrink->firstAnimation()->duration(), 0.4, 1e-7);
    EXPECT_NEAR(shrink->secondAnimation()->duration(), 0.2, 1e-7);
    EXPECT_NEAR(shrink->thirdAnimation()->duration(), 0.6, 1e-7);
    auto layer = makeLayer();
    shrink->setLayer(layer);
    shrink->start();
    // 1.25 s is past the 1.2 s total; the model ends at a hundredth in x and y, and z is left at
    // 1.
    advance(1.25);
    EXPECT_TRUE(shrink->isStopped());
    EXPECT_FLOAT_EQ(layer->transform().m11, 0.01f);
    EXPECT_FLOAT_EQ(layer->transform().m22, 0.01f);
    EXPECT_FLOAT_EQ(layer->transform().m33, 1);
}

TEST_F(NamedEffect, ExplodeAndFadeOutWithBounceBouncesThenExplodes) {
    auto effect = KExplodeAndFadeOutWithBounceAnimation::animation();
    // 0.7 s gives 0.2 s to the bounce and the remaining 0.5 s to the inner explode-and-fade-out.
    effect->setDuration(0.7);
    EXPECT_NEAR(effect->bounceAnimation()->duration(), 0.2, 1e-9);
    auto inner = effect->explodeAndFadeOutAnimation();
    EXPECT_NEAR(inner->duration(), 0.5, 1e-9);
    EXPECT_NEAR(inner->explodeAnimation()->duration(), 0.5, 1e-9);  // handed down through the inner effect
    EXPECT_EQ(scaleToOf(effect->bounceAnimation()), (KTransformScale{0.8f, 0.8f, 1}));
    EXPECT_EQ(scaleToOf(inner->explodeAnimation()), (KTransformScale{2, 2, 1}));

    auto layer = makeLayer();
    effect->setLayer(layer);
    EXPECT_EQ(inner->fadeOutAnimation()->layer(), layer);
    effect->start();
    // At 0.1999 s the bounce has nearly reached 0.8 and the fade has not begun, so opacity is
    // still 1.
    advance(0.2 - 1e-4);
    EXPECT_NEAR(scaleXOf(layer), 0.8, 1e-3);
    EXPECT_NEAR(layer->presentationLayer()->opacity(), 1, 1e-6);
    // At 0.4499 s the explosion is 0.2499 s into its 0.5 s, so the fade is about half done.
    advance(0.25);
    EXPECT_NEAR(layer->presentationLayer()->opacity(), 0.5, 1e-3);  // half-way through the explosion
    // 0.7499 s is past the end: the model keeps twice the size and zero opacity.
    advance(0.3);
    EXPECT_TRUE(effect->isStopped());
    EXPECT_FLOAT_EQ(layer->transform().m11, 2);
    EXPECT_FLOAT_EQ(layer->opacity(), 0);
}

TEST_F(NamedEffect, ScaleOptionsReachTheChildren) {
    auto explode = KExplodeAndFadeOutAnimation::animation();
    explode->setValueForOption(valueWithTransformScale(3, 3, 1),
                               KExplodeAndFadeOutAnimationExplodeAnimationScaleToOption);
    EXPECT_EQ(scaleToOf(explode->explodeAnimation()), (KTransformScale{3, 3, 1}));
    auto layer = makeLayer();
    explode->setLayer(layer);
    explode->start();
    // 0.25 s is past the default 0.2 s run, so the model already holds the scale from the option.
    advance(0.25);
    EXPECT_FLOAT_EQ(layer->transform().m11, 3);  // three times the size

    auto withBounce = KExplodeAndFadeOutWithBounceAnimation::animation();
    withBounce->setValueForOption(valueWithTransformScale(0.5f, 0.5f, 1),
                                  KExplodeAndFadeOutWithBounceAnimationBounceAnimationScaleToOption);
    // This option is passed down two levels, through the inner effect to its explode child.
    withBounce->setValueForOption(
        valueWithTransformScale(4, 4, 1),
        KExplodeAndFadeOutWithBounceAnimationExplodeAndFadeOutAnimationScaleToOption);
    EXPECT_EQ(scaleToOf(withBounce->bounceAnimation()), (KTransformScale{0.5f, 0.5f, 1}));
    EXPECT_EQ(scaleToOf(withBounce->explodeAndFadeOutAnimation()->explodeAnimation()),
              (KTransformScale{4, 4, 1}));
}

TEST_F(NamedEffect, ChildrenCannotBeReplaced) {
    std::vector<Ref<KMultipleAnimation>> effects = {
        KGrowAndFadeInAnimation::animation(), KGrowWithDoubleBounceAnimation::animation(),
        KShrinkWithDoubleBounceAnimation::animation(), KExplodeAndFadeOutAnimation::animation(),
        KExplodeAndFadeOutWithBounceAnimation::animation()};
    for (const auto& effect : effects) {
        SCOPED_TRACE(effect->className()->utf8());
        // Kept to prove the refused call left the children as they were.
        Ref<NSArray> before = effect->animations();
        std::string reason = reasonRaised<KUnsupportedMethodException>(
            [&] { effect->setAnimations(nsarray({wait(0.1, "other")})); });
        // rfind with position 0 only matches at the start, so this is a prefix check on the
        // exception reason.
        EXPECT_EQ(reason.rfind("setAnimations: is unsupported on (<" + effect->className()->utf8(), 0), 0u)
            << reason;
        EXPECT_EQ(effect->animations(), before);
    }
}

TEST_F(NamedEffect, EveryAnimationClassIsFoundByName) {
    for (const char* name : {"KAnimation",
                             "KNoAnimation",
                             "KMultipleAnimation",
                             "KSequentialMultipleAnimation",
                             "KSimultaneousMultipleAnimation",
                             "KChoreographedMultipleAnimation",
                             "KSingleLayerAnimation",
                             "KSingleLayerOpacityAnimation",
                             "KSingleLayerBorderColorAnimation",
                             "KSingleLayerBorderWidthAnimation",
                             "KSingleLayerCornerRadiusAnimation",
                             "KSingleLayerPositionAnimation",
                             "KSingleLayerPositionXAnimation",
                             "KSingleLayerPositionYAnimation",
                             "KSingleLayerBoundsAnimation",
                             "KSingleLayerPathAnimation",
                             "KSingleLayerTransformAnimation",
                             "KSingleLayerTransformScaleAnimation",
                             "KSingleLayerTransformScale2DSquareAnimation",
                             "KSingleLayerCAAnimation",
                             "KSingleLayerNoAnimation",
                             "KSingleLayerSequentialMultipleAnimation",
                             "KSingleLayerSimultaneousMultipleAnimation",
                             "KSingleLayerChoreographedMultipleAnimation",
                             "KGrowAndFadeInAnimation",
                             "KGrowWithDoubleBounceAnimation",
                             "KShrinkWithDoubleBounceAnimation",
                             "KExplodeAndFadeOutAnimation",
                             "KExplodeAndFadeOutWithBounceAnimation"}) {
        SCOPED_TRACE(name);
        Class cls = NSClassFromString(name);
        // A fatal failure here ends the whole test, not just this name.
        ASSERT_TRUE(cls);
        EXPECT_TRUE(cls->isSubclassOfClass(KAnimation::classObject()));
        // Made by name as configuration makes them: alloc, then the plain initialiser.
        auto animation = as<KAnimation>(cls->alloc());
        ASSERT_TRUE(animation);
        animation->init();
        EXPECT_TRUE(animation->isInitialized());
        EXPECT_EQ(animation->className()->utf8(), name);
    }
    // The double-bounce effect is also a single-layer sequential group, which is where its layer
    // handling comes from.
    EXPECT_TRUE(NSClassFromString("KGrowWithDoubleBounceAnimation")
                    ->isSubclassOfClass(KSingleLayerSequentialMultipleAnimation::classObject()));
}

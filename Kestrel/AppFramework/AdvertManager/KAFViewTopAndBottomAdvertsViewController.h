#pragma once
// The base controller of the application's screens: a content view, in which the subclass builds the
// screen, between a top and a bottom advert area. When the screen comes on screen it asks the advert
// manager for the plan; once the plan is held it places the view adverts of "mainUI.<location>.top" and
// "mainUI.<location>.bottom" (the subclass's advertLocation) just off the top and bottom edges, and
// slides each area in over 0.5 seconds once its advert has loaded for the first time, shrinking the
// content view to the space between the visible areas. An advert that is not a view advert is not
// placed.

#include "Kestrel/AppFramework/View/KAFViewBasicViewController.h"
#include "Platform/Foundation/FoundationFwd.h"

class KViewAdvert;

class KAFViewTopAndBottomAdvertsViewController : public KAFViewBasicViewController {
    K_CLASS(KAFViewTopAndBottomAdvertsViewController, KAFViewBasicViewController)

    ~KAFViewTopAndBottomAdvertsViewController() override;

    void loadView() override;
    // Asks for the plan unless the banners that the plan has for this screen are in the window.
    void viewDidAppear(bool animated) override;

    // Abstract: the screen's location word ("vexlo", "voiceRecord", "result").
    virtual Ref<NSString> advertLocation();
    // The advert manager's view advert for the screen's top or bottom location; nil when there is none
    // or it is not a view advert.
    Ref<KViewAdvert> topAdvert();
    Ref<KViewAdvert> bottomAdvert();

    // Observes the manager's plan notification, then asks the manager for the plan.
    void requestAdverts();
    // Places the adverts; subclasses that override it call it first.
    virtual void advertManagerAdvertsRequestDidFinishLoading(const Ref<NSNotification>& notification);
    // Shows each area whose advert has loaded and which is still hidden.
    void advertDidFinishLoadingFirstTime(const Ref<NSNotification>& notification);
    void showTopAdvert();
    void showBottomAdvert();

    const Ref<UIView>& contentView() const { return contentView_; }
    const Ref<UIView>& topAdvertView() const { return topAdvertView_; }
    const Ref<UIView>& bottomAdvertView() const { return bottomAdvertView_; }

  protected:
    KAFViewTopAndBottomAdvertsViewController() = default;

  private:
    Ref<KViewAdvert> advertForFormat(const char* format);
    // Puts the advert's view in the area, just off the top or the bottom edge; the area slides in at
    // once when the advert has loaded, else when it first does.
    void placeAdvert(const Ref<KViewAdvert>& advert, const Ref<UIView>& area, bool top);

    Ref<UIView> contentView_;
    Ref<UIView> topAdvertView_;
    Ref<UIView> bottomAdvertView_;
    // The adverts placed, so that the controller can stop observing them when it goes without asking
    // the manager (and a subclass that is already gone) for them.
    Weak<KViewAdvert> placedTopAdvert_;
    Weak<KViewAdvert> placedBottomAdvert_;
};

#pragma once
// An advert that is prepared (loaded), then presented over the current screen, then dismissed. A kind
// starts loading in prepareToPresent and shows the loaded advert in present; every kind posts
// "KModalAdvertDidDismissNotification" when it has gone, the event on which screens move on.
//
// prepareAndPresent presents at once when the advert has loaded, else prepares it and presents it on
// its first finished load. prepareAndPresentWithDelay does the same after the settings'
// "advertPresentDelay"; a later delayed request replaces a pending one, so that the advert is
// presented once. A presentation that no caller waits on (after the delay, or on the first finished
// load) that raises leaves the advert unpresented with a log line: the advert is the server's.

#include "Kestrel/Advert/KAdvert.h"

class KModalAdvertSettings;

// userInfo of the four: "animated", the flag as a boolean number.
extern const Ref<NSString> KModalAdvertWillPresentNotification;
extern const Ref<NSString> KModalAdvertDidPresentNotification;
extern const Ref<NSString> KModalAdvertWillDismissNotification;
extern const Ref<NSString> KModalAdvertDidDismissNotification;

class KModalAdvert : public KAdvert {
    K_CLASS(KModalAdvert, KAdvert)

    ~KModalAdvert() override;
    Class settingsClass() const override;
    Ref<KModalAdvertSettings> modalAdvertSettings() const;

    // Abstract, each kind's own.
    virtual void prepareToPresent();
    virtual void present(bool animated);
    virtual void dismiss(bool animated);

    void prepareAndPresent(bool animated);
    void prepareAndPresentWithDelay(bool animated);
    // The delay timer's action: prepareAndPresent with the flag that the timer carries.
    void prepareAndPresentWithDelayTimerTick(const Ref<NSTimer>& timer);
    // Presents on the first finished load when a presentation waits for it.
    void didFinishLoading() override;

    void willPresent(bool animated);
    void didPresent(bool animated);
    void willDismiss(bool animated);
    void didDismiss(bool animated);

    bool presentWhenPrepared() const { return presentWhenPrepared_; }
    bool presentWhenPreparedAnimated() const { return presentWhenPreparedAnimated_; }
    // The pending delayed presentation; nil when none is.
    const Ref<NSTimer>& presentWithDelayTimer() const { return presentWithDelayTimer_; }

  protected:
    KModalAdvert() = default;

  private:
    bool presentWhenPrepared_ = false;
    bool presentWhenPreparedAnimated_ = false;
    Ref<NSTimer> presentWithDelayTimer_;
};

#pragma once
// An advert that supplies a view for a screen to place (a banner). Each view kind makes its view in
// loadView, on the first request of view.

#include "Kestrel/Advert/KAdvert.h"

class KViewAdvertSettings;

class KViewAdvert : public KAdvert {
    K_CLASS(KViewAdvert, KAdvert)

    Class settingsClass() const override;
    Ref<KViewAdvertSettings> viewAdvertSettings() const;

    // The advert's view, made by loadView on the first request.
    Ref<UIView> view();
    // Abstract: each kind makes its view and stores it with setView.
    virtual void loadView();

  protected:
    KViewAdvert() = default;
    void setView(const Ref<UIView>& view) { view_ = view; }

  private:
    Ref<UIView> view_;
};

/*
 * Gives view adverts their settings class and a lazily made view. view() calls the subclass's
 * loadView while no view is stored and returns whatever loadView stored with setView.
 */
#include "Kestrel/Advert/KViewAdvert.h"

#include "Kestrel/Advert/KViewAdvertSettings.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/UIKit/UIView.h"

K_DEFINE_CLASS(KViewAdvert)

Class KViewAdvert::settingsClass() const {
    return KViewAdvertSettings::classObject();
}

Ref<KViewAdvertSettings> KViewAdvert::viewAdvertSettings() const {
    // This is nil when the settings are not a KViewAdvertSettings.
    return as<KViewAdvertSettings>(settings());
}

Ref<UIView> KViewAdvert::view() {
    if (!view_) loadView();
    return view_;
}

void KViewAdvert::loadView() {
    KAbstractMethodException::exceptionWithMethod("loadView", classObject(), this, nullptr).raise();
}

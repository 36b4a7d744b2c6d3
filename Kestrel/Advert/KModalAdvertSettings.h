#pragma once
// The settings of a modal advert: those of every advert and the delay of a delayed presentation.

#include "Kestrel/Advert/KAdvertSettings.h"

class KModalAdvertSettings : public KAdvertSettings {
    K_CLASS(KModalAdvertSettings, KAdvertSettings)

    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;

    // "advertPresentDelay": seconds; at most KAdvertMaximumDelay (a longer one is cut to it), nil for NaN.
    const Ref<NSNumber>& advertPresentDelay() const { return advertPresentDelay_; }
    void setAdvertPresentDelay(const Ref<NSNumber>& value) { advertPresentDelay_ = value; }

  protected:
    KModalAdvertSettings() = default;

  private:
    Ref<NSNumber> advertPresentDelay_;
};

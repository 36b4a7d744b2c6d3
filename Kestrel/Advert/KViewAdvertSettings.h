#pragma once
// The settings of a view advert: those of every advert and the size of the advert's view.

#include "Kestrel/Advert/KAdvertSettings.h"

class KViewAdvertSettings : public KAdvertSettings {
    K_CLASS(KViewAdvertSettings, KAdvertSettings)

    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;

    // "advertViewSize": an NSValue holding a CGSize; nil (a log line says why) when a side is not a finite
    // number from 0 to KAdvertMaximumViewDimension points.
    const Ref<NSValue>& advertViewSize() const { return advertViewSize_; }
    void setAdvertViewSize(const Ref<NSValue>& value) { advertViewSize_ = value; }

  protected:
    KViewAdvertSettings() = default;

  private:
    Ref<NSValue> advertViewSize_;
};

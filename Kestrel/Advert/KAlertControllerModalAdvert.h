#pragma once
// A modal advert shown with the library's alert controller, built from the alert description in its
// settings ("advert" then "KAdvertTypeAlertControllerModal", as KDictionaryValueTypeKAlertController
// converts it), kept as its cleaned copy (KCleanedOutsideAlertDescription: no button raises, links open
// only when outside input may open them). Making the alert controller is its load: prepareToPresent
// reports the start and then the finish at once, or a failed load (an error of the class's domain) when
// the description converts to no alert controller, in which case each later prepareToPresent tries
// again. Once made, the advert asks for its store product sheet, and an action whose userInfo "name" is
// "showStoreProduct" presents that sheet (while the settings name a store product); every other action
// is the alert controller's.

#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/View/AlertController/KAlertController.h"

// The code of the failed load.
inline constexpr NSInteger KAlertControllerModalAdvertNoAlertControllerError = 1;

class KAlertControllerModalAdvert : public KModalAdvert, public KAlertControllerDelegate {
    K_CLASS(KAlertControllerModalAdvert, KModalAdvert)
    static Ref<NSString> type();

    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    ~KAlertControllerModalAdvert() override;

    void prepareToPresent() override;
    // Asserts "Not loaded, cannot present" before a finished load.
    void present(bool animated) override;
    void dismiss(bool animated) override;
    // Made on first request, which is the advert's load; nil when the description makes none.
    Ref<KAlertController> alertController();
    const Ref<NSDictionary>& alertControllerDictionary() const { return alertControllerDictionary_; }

    void alertControllerWillPresent(const Ref<KAlertController>& controller) override;
    void alertControllerDidPresent(const Ref<KAlertController>& controller) override;
    bool alertControllerCanHandleAction(const Ref<KAlertController>& controller, const Ref<KAlertAction>& action) override;
    void alertControllerHandleAction(const Ref<KAlertController>& controller, const Ref<KAlertAction>& action) override;
    void alertControllerWillDismissWithAction(const Ref<KAlertController>& controller,
                                              const Ref<KAlertAction>& action) override;
    void alertControllerDidDismissWithAction(const Ref<KAlertController>& controller,
                                             const Ref<KAlertAction>& action) override;

  protected:
    KAlertControllerModalAdvert() = default;

  private:
    Ref<NSDictionary> alertControllerDictionary_;
    Ref<KAlertController> alertController_;
};

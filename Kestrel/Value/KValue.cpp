/*
 * Fills the typed value system's tables on first call. It declares the properties of the layer,
 * UIKit and library view classes, and gives animations a plain "init" initialiser that conversions
 * can call by name. It then enters the value types, the two converter base classes, and the text,
 * dictionary and view converters, in that order.
 */
#include "Kestrel/Value/KValue.h"

#include <vector>

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Value/Converter/KValueConvertersFromDictionary.h"
#include "Kestrel/Value/Converter/KValueConvertersFromText.h"
#include "Kestrel/Value/Converter/KValueConvertersToViews.h"
#include "Kestrel/Value/KValueConverter.h"
#include "Kestrel/Value/KValueType.h"
#include "Kestrel/View/Misc/KViewProperties.h"
#include "Platform/QuartzCore/QuartzCoreProperties.h"
#include "Platform/UIKit/UIKitProperties.h"

namespace {
void registerOnce() {
    CALayerDeclareProperties();
    registerUIKitProperties();
    KEnhancedUITextFieldDeclareProperties();
    KInformationModalViewDeclareProperties();
    KTypingAnimatedTextViewDeclareProperties();
    // Animations named by descriptions are made by their plain initialiser.
    KAnimation::classObject()->addMethodWithArguments("init", [](NSObject& receiver, const std::vector<Id>&) -> Id {
        static_cast<KAnimation&>(receiver).init();
        return receiver.self();
    });

    registerValueTypes();
    registerClasses<KValueConverter, KValueConverterToNSObject>();
    registerTextValueConverters();
    registerDictionaryValueConverters();
    registerViewValueConverters();
}
}  // namespace

void registerValueClasses() {
    // A function-local static is initialised once, and concurrent first callers wait until it is
    // done, so registerOnce runs once even when several threads convert at start.
    static const bool registered = (registerOnce(), true);
    (void)registered;
}

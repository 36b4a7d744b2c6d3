/*
 * Keeps a caret colour in the text field. caretColor prefers the stored colour, and
 * registerMethods exposes it under selector names.
 */
#include "Kestrel/View/Misc/KEnhancedUITextField.h"

#include "Platform/Foundation/NSObject.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIColor.h"

K_DEFINE_CLASS(KEnhancedUITextField)

Ref<KEnhancedUITextField> KEnhancedUITextField::textFieldWithFrame(CGRect frame) {
    auto field = make<KEnhancedUITextField>();
    field->initWithFrame(frame);
    return field;
}

void KEnhancedUITextField::initWithFrame(CGRect frame) {
    UITextField::initWithFrame(frame);
    insertionPointColor_ = UIColor::blueColor();
}

void KEnhancedUITextField::setInsertionPointColor(const Ref<UIColor>& color) {
    insertionPointColor_ = color;
    // Asks for a redraw so the new caret colour shows at once.
    setNeedsDisplay();
}

Ref<UIColor> KEnhancedUITextField::caretColor() const {
    // A null colour, also one set explicitly, falls back to the base class's caret colour.
    return insertionPointColor_ ? insertionPointColor_ : UITextField::caretColor();
}

void KEnhancedUITextField::registerMethods() {
    const Class& cls = classObject();
    cls->addMethod("__insertionPointColor", [](NSObject& receiver, const Id&) -> Id {
        // The cast relies on the method being registered only on this class.
        return static_cast<KEnhancedUITextField&>(receiver).insertionPointColor();
    });
    cls->addMethod("set__insertionPointColor:", [](NSObject& receiver, const Id& color) -> Id {
        // The setter has no result, so the call returns nullptr.
        static_cast<KEnhancedUITextField&>(receiver).setInsertionPointColor(as<UIColor>(color));
        return nullptr;
    });
}

/*
 * Registers KInformationModalView's three lazily made parts as read-only declared properties. It
 * also adds an "initWithNothing" method to the class table, which runs initWithNothing on the
 * receiver and returns the receiver.
 */
#include <vector>

#include "Kestrel/View/Misc/KInformationModalView.h"
#include "Kestrel/View/Misc/KViewProperties.h"
#include "Platform/Foundation/NSProperty.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UILabel.h"

void KInformationModalViewDeclareProperties() {
    // The panel's parts, made on first use.
    static const NSDeclaredProperty table[] = {
        K_READONLY_PROPERTY(KInformationModalView, "spinnerView", spinnerView),
        K_READONLY_PROPERTY(KInformationModalView, "textLabel", textLabel),
        K_READONLY_PROPERTY(KInformationModalView, "modalScreen", modalScreen),
    };
    const Class& cls = KInformationModalView::classObject();
    NSClassSetDeclaredProperties(cls, table);
    cls->addMethodWithArguments("initWithNothing", [](NSObject& receiver, const std::vector<Id>&) -> Id {
        // The receiver must be a KInformationModalView; the argument list is ignored.
        auto& panel = static_cast<KInformationModalView&>(receiver);
        panel.initWithNothing();
        return panel.self();
    });
}

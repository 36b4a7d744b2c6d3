/*
 * Calls each class's property declarations in turn, starting with UIView.
 */
#include "Platform/UIKit/UIKitProperties.h"

void registerUIKitProperties() {
    UIViewDeclareProperties();
    UIControlDeclareProperties();
    UIButtonDeclareProperties();
    UILabelDeclareProperties();
    UIImageViewDeclareProperties();
    UITextFieldDeclareProperties();
    UIActivityIndicatorViewDeclareProperties();
}

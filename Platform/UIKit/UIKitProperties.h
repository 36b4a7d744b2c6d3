#pragma once
// The declared-property tables of the UIKit classes that values are copied onto or set on by key (see
// Platform/Foundation/NSProperty.h), with the named initialisers that creation by name calls. Each
// class's table is in a file beside the class ("UIViewProperties.cpp").

void registerUIKitProperties();

void UIViewDeclareProperties();
void UIControlDeclareProperties();
void UIButtonDeclareProperties();
void UILabelDeclareProperties();
void UIImageViewDeclareProperties();
void UITextFieldDeclareProperties();
void UIActivityIndicatorViewDeclareProperties();

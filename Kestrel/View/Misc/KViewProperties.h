#pragma once
// The declared-property tables of the library's views that values are copied onto or set on by key (see
// Platform/Foundation/NSProperty.h), with the named initialisers that creation by name calls; each in a
// file beside its class.

void KEnhancedUITextFieldDeclareProperties();
void KInformationModalViewDeclareProperties();
void KTypingAnimatedTextViewDeclareProperties();

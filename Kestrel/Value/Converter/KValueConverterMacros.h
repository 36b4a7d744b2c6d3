#pragma once
// Declares a converter class of the typed value system whose only work is its conversion.

#include "Kestrel/Value/KValueConverter.h"

#define K_VALUE_CONVERTER_CLASS(Name, Base)       \
    class Name : public Base {                    \
        K_CLASS(Name, Base)                       \
        K_VALUE_CONVERTER_TYPES                   \
        Id convertValue(const Id& input) override; \
                                                  \
    protected:                                    \
        Name() = default;                         \
    };

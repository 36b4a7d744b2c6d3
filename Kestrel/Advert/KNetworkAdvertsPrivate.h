// What the source files of the network adapter classes share: the definition of an adapter class from
// its type string and its row of the table.
#pragma once

#include "Kestrel/Advert/KNetworkAdverts.h"

#define K_NETWORK_ADVERT_DEFINE(Name, TypeString, Row)                          \
    K_DEFINE_CLASS(Name)                                                        \
    Ref<NSString> Name::type() { return ns(TypeString); }                       \
    const KNetworkAdvertKind& Name::networkKind() const { return Row; }

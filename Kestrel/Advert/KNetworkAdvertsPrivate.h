// What the source files of the network adapter classes share: the definition of an adapter class from
// its type string and its row of the table.
#pragma once

#include "Kestrel/Advert/KNetworkAdverts.h"

#define K_NETWORK_ADVERT_DEFINE(Name, TypeString, Row)                          \
    K_DEFINE_CLASS(Name)                                                        \
    Ref<NSString> Name::type() { return ns(TypeString); }                       \
    const KNetworkAdvertKind& Name::networkKind() const { return Row; }

// The short names that the tables of rows are written in: an action, a set-up, and "ignore".
namespace knetwork_advert_rows {
using A = KNetworkAdvertAction;
using S = KNetworkAdvertSetUp;
constexpr A I = A::Ignore;
}  // namespace knetwork_advert_rows

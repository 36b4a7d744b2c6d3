#pragma once
// A Core Animation transaction for the lifetime of the object: the animations that a group starts or
// stops together share one transaction, which is committed even when a child raises.

#include "Platform/QuartzCore/CATransaction.h"

class KAnimationTransaction {
public:
    KAnimationTransaction() { CATransaction::begin(); }
    ~KAnimationTransaction() { CATransaction::commit(); }
    KAnimationTransaction(const KAnimationTransaction&) = delete;
    KAnimationTransaction& operator=(const KAnimationTransaction&) = delete;
};

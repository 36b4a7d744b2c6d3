#pragma once
// The typed value system's registration: the value types, each after its superclass, then the converter
// classes in their order, with the declared-property tables and named initialisers of the classes that
// conversions make, copy onto or set by key. Runs once; the registries' readers (and so every
// conversion) call it first, so that they answer in full from their first use and a program need not.

void registerValueClasses();

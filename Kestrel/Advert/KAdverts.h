#pragma once
// The adverts module: the advert model and its settings, the advert manager component and the base
// controller of screens with top and bottom adverts. Registers their classes so that NSClassFromString
// finds them (the advert factory and the context's component table name them by string). Calling it
// again does nothing.

void registerAdvertClasses();

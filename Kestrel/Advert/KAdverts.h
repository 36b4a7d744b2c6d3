#pragma once
// The advert module: the advert model, its kinds and their settings. Registers their classes and kinds so
// that NSClassFromString and the advert factory find them by name. Calling it again does nothing.

void registerAdvertClasses();

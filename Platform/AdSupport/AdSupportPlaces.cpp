/*
 * Registers the advertising identifier's folder as a place the application home keeps.
 */
#include "Platform/AdSupport/AdSupportPlaces.h"

void registerAdSupportPlaces() { kAdNetworksFolder.keep(); }

#pragma once
// The adverts and analytics kit's registration (Kestrel/Advert, AppFramework/AdvertManager,
// AppFramework/AnalyticsManager): the framework kit's, then the adverts with their kinds, the advert
// manager component (with its request callbacks), the base controller of screens with top and bottom
// adverts, and the analytics component with its providers, so that the advert factory and the context's
// component table find them by name. Runs once; calling it again does nothing.
void registerKestrelAdvertsKit();

#pragma once
// The application's registration: registers its classes (the delegates that the main interface files name,
// the context) so that NSClassFromString finds them, after the classes of every kit below it (the
// adverts kit's, which registers the kits it links, the platform's with the HTTP client for URL reads
// included) and the analytics services' clients. Runs once; calling it again does nothing.

void registerAppClasses();

/*
 * Adds the keychain's item file and key file to the home's kept places.
 */
#include "Platform/Security/SecurityPlaces.h"

void registerSecurityPlaces() {
    kKeychainFile.keep();
    kKeychainKeyFile.keep();
}

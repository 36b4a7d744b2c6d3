/*
 * Keeps the Outbox and Drafts places in the application's home.
 */
#include "Platform/MessageUI/MessageUIPlaces.h"

void registerMessageUIPlaces() {
    kOutboxFolder.keep();
    kDraftsFolder.keep();
}

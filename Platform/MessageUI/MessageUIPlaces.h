#pragma once
// The places that the mail the person sends and saves is kept in, in the home
// (ApplicationHome::KeptPlace), declared beside the code that names them, and their registration, which
// the platform's registration calls.

#include "Platform/System/ApplicationHome.h"

// Keeps the places below; keeping them again does nothing.
void registerMessageUIPlaces();

extern const ApplicationHome::KeptPlace kOutboxFolder;  // MFMailComposeViewController.cpp
extern const ApplicationHome::KeptPlace kDraftsFolder;  // MFMailComposeViewController.cpp

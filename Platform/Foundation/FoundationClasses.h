#pragma once
// Makes the records of the Foundation classes so that NSClassFromString finds them, and keeps Foundation's
// places in the home (ApplicationHome::KeptPlace); keeping them again does nothing.

#include "Platform/System/ApplicationHome.h"

void registerFoundationClasses();

// Foundation's places, each declared beside the code that names its files.
extern const ApplicationHome::KeptPlace kPreferencesFolder;  // NSUserDefaults.cpp

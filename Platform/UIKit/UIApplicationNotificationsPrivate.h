// What the source files of the application's notifications share.
#pragma once

// Makes the home's Library folder when it is missing: the notifications keep their files in it.
void UIApplicationMakeLibrary();

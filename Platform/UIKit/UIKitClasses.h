#pragma once
// Makes the records of the UIKit classes so that NSClassFromString finds them.
void registerUIKitClasses();

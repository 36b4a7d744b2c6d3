#pragma once
// Makes the records of the Core Graphics classes so that NSClassFromString finds them.
void registerCoreGraphicsClasses();

#pragma once
// The value-conversion kit's registration (Kestrel/Value, Kestrel/Dictionary): the user-interface kit's,
// then the typed value system's types and converters and the dictionary converters' classes with the
// location and audio classes they name. Runs once; calling it again does nothing.
void registerKestrelValueKit();

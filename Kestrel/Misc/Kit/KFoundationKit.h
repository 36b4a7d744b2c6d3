#pragma once
// The foundation kit's registration (Kestrel/Misc and the folders of its library: encryption, the
// address book, ...): the platform's classes, then the records of the kit's classes that are named by
// string (digests, cryptors, key derivations, address-book records). Runs once; calling it again, or
// through a kit above that calls it too, does nothing.
void registerKestrelFoundationKit();

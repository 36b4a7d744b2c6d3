#pragma once
// The user-interface kit's registration (Kestrel/Animation, Kestrel/View): the foundation kit's, then the
// records of the animations and views (with the views' selector tables), so that configuration can name
// them. Runs once; calling it again does nothing.
void registerKestrelUIKit();

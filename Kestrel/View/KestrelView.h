#pragma once
// The library's views, controllers and alert controller.

// Makes the records of the classes of Kestrel/View (and their selector tables) so that
// NSClassFromString and calls by name find them.
void registerKestrelViewClasses();

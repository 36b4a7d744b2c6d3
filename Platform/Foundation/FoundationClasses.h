#pragma once
// Makes the records of the Foundation classes so that NSClassFromString finds them.
void registerFoundationClasses();

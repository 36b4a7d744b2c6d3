#pragma once
// Makes the records of the animation classes so that NSClassFromString finds them (configuration names
// animations by class). Safe to call more than once.
void registerAnimationClasses();

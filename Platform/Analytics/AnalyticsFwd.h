#pragma once
// The names of the analytics services' clients without their definitions, for headers that only hold or
// pass their objects. A file that calls a class's members includes the class's own header.

class AnalyticsEventQueue;
class Flurry;
class FlurrySessionBuilder;
class FIRApp;

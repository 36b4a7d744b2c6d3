#pragma once
// The platform's registration: makes the records of the classes of every framework that the platform
// stands in for (Foundation, CoreGraphics, QuartzCore, UIKit, AddressBook, CoreData, CoreLocation,
// AVFoundation, the advertising networks' clients and the HTTP client), so that NSClassFromString finds
// them, installs the HTTP client as the network handler of URL reads (Platform/Network/NetworkClasses.h),
// and keeps every place that the platform keeps in the home (ApplicationHome::KeptPlace).
// The analytics services' clients are left to the program that links them: a provider answers that its
// service is available when its client's class is registered. Runs once; calling it again does nothing.
void registerPlatformClasses();

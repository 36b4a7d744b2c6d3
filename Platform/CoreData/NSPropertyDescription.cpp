/*
 * Holds only the class definition; every member is inline in the header.
 */
#include "Platform/CoreData/NSPropertyDescription.h"

K_DEFINE_CLASS(NSPropertyDescription)

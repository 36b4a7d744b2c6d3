#pragma once
// Uniform type identifiers of the media kinds the system asks about.

#include "Platform/Foundation/NSString.h"

extern const Ref<NSString> kUTTypeImage;  // "public.image"
extern const Ref<NSString> kUTTypeMovie;  // "public.movie"

/*
 * Defines the type identifier strings for images and movies.
 */
#include "Platform/MobileCoreServices/UTCoreTypes.h"

const Ref<NSString> kUTTypeImage = ns("public.image");
const Ref<NSString> kUTTypeMovie = ns("public.movie");

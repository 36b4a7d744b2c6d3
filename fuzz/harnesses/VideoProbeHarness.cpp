// Video files from outside (picked or recorded clips) probed for the photo album: any bytes give an
// answer, the same answer twice, without reading anything that the file names.
#include <fstream>
#include <string>

#include "fuzz/FuzzHarnesses.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UISavedPhotosAlbum.h"

namespace {
constexpr const char* kVideoProbeName = "video_probe";
}

int fuzzVideoProbe(const uint8_t* data, size_t size) {
    const std::string path = fuzzFolder() + "/probe.mov";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FUZZ_CHECK(file.good(), kVideoProbeName, "cannot write the input");
    }
    bool compatible = UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(ns(path));
    FUZZ_CHECK(UIVideoAtPathIsCompatibleWithSavedPhotosAlbum(ns(path)) == compatible, kVideoProbeName,
               "the same file probed twice gives two answers");
    return 0;
}

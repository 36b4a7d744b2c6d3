/*
 * Keeps the program's chosen camera source behind a mutex and builds the device list lazily. Each
 * use call clears the cached list, and the next devicesWithMediaType builds it again from the
 * current choice. It then returns that same array until the next change.
 */
#include "Platform/AVFoundation/AVCaptureDevice.h"

#include <sys/stat.h>

#include <mutex>

#include "Platform/AVFoundation/AVCaptureFrameSource.h"

K_DEFINE_CLASS(AVCaptureDevice)

namespace {
enum class Kind { VideoDevices, File, None };
struct Cameras {
    std::mutex mutex;
    Kind kind = Kind::VideoDevices;
    std::string file;
    Ref<NSArray> devices;  // made on first request after a change
};
Cameras& cameras() {
    static Cameras* instance = new Cameras;
    return *instance;
}
void use(Kind kind, const std::string& file) {
    Cameras& c = cameras();
    std::lock_guard lock(c.mutex);
    c.kind = kind;
    c.file = file;
    // Arrays returned earlier keep their old devices; only later requests see the new choice.
    c.devices = nullptr;
}
bool isCharacterDevice(const std::string& path) {
    struct stat info {};
    // A missing path fails stat, and a path that exists but is not a character device also gives
    // false.
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}
}  // namespace

Ref<NSArray> AVCaptureDevice::devicesWithMediaType(const Ref<NSString>& mediaType) {
    // Other media types get a fresh empty array, which is not cached.
    if (!mediaType || !mediaType->isEqualToString(AVMediaTypeVideo)) return NSArray::array();
    Cameras& c = cameras();
    std::lock_guard lock(c.mutex);
    if (c.devices) return c.devices;
    auto devices = NSMutableArray::array();
    auto add = [&](AVCaptureDevicePosition position, const std::string& path, bool isFile) {
        auto device = make<AVCaptureDevice>();
        device->position_ = position;
        device->path_ = path;
        device->isFile_ = isFile;
        // In file mode both devices share one path, so the position prefix keeps their IDs
        // distinct, for example "back:/dev/video0".
        device->uniqueID_ = ns((position == AVCaptureDevicePositionFront ? "front:" : "back:") + path);
        devices->addObject(device);
    };
    if (c.kind == Kind::File) {
        add(AVCaptureDevicePositionBack, c.file, true);
        add(AVCaptureDevicePositionFront, c.file, true);
    } else if (c.kind == Kind::VideoDevices) {
        // Checked only when the list is built, so a device that appears later is not seen until a
        // use call clears the cache.
        if (isCharacterDevice("/dev/video0")) add(AVCaptureDevicePositionBack, "/dev/video0", false);
        if (isCharacterDevice("/dev/video1")) add(AVCaptureDevicePositionFront, "/dev/video1", false);
    }
    c.devices = devices;
    return c.devices;
}

void AVCaptureDevice::useVideoDevices() { use(Kind::VideoDevices, ""); }
void AVCaptureDevice::useFileAsCamera(const std::string& path) { use(Kind::File, path); }
void AVCaptureDevice::useNoCamera() { use(Kind::None, ""); }

bool AVCaptureDevice::hasMediaType(const Ref<NSString>& mediaType) const {
    return mediaType && mediaType->isEqualToString(AVMediaTypeVideo);
}

std::shared_ptr<AVCaptureFrameSource> AVCaptureDevice::openFrameSource(Ref<NSError>* error) const {
    // The kind recorded when the device was built decides how its path is opened.
    return isFile_ ? AVCaptureFrameSource::openFile(path_, error) : AVCaptureFrameSource::openVideoDevice(path_, error);
}

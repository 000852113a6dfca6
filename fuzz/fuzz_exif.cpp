// libFuzzer target: the photo metadata read (JPEG segments, TIFF-based raw
// headers, HEIF boxes, and the EXIF block inside each) from bytes in memory.
#include "platform/PhotoMetadata.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const tarnvell::platform::PhotoMetadata metadata =
        tarnvell::platform::photoMetadataFromBytes(data, size);
    if (metadata.shot && !metadata.shot->date.isValid())
        __builtin_trap();
    if (metadata.uprightOrientation() < 1 || metadata.uprightOrientation() > 8)
        __builtin_trap();
    (void)metadata.camera();
    return 0;
}

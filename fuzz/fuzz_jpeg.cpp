// libFuzzer target: the JPEG preview path (header, then one scaled decode).
#include "FuzzSupport.h"
#include "platform/pictures/JpegPicture.h"
#include "platform/pictures/PictureError.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarnvell::fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tarnvell::fuzz::scratchFile(data, size, ".jpg");
    try {
        tarnvell::platform::JpegPicture picture(path);
        const QSize full = picture.size();
        // The preview box's fit, as the preview asks for it.
        QSize wanted(220, 180);
        if (full.width() > full.height())
            wanted.setHeight(static_cast<int>(int64_t{full.height()} * 220 / full.width()));
        else if (full.height() > 0)
            wanted.setWidth(static_cast<int>(int64_t{full.width()} * 180 / full.height()));
        picture.decode(wanted);
    } catch (const tarnvell::platform::PictureError&) {
    }
    return 0;
}

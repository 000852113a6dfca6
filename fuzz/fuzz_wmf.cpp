// libFuzzer target: the metafile loader, its record check and libwmf's player
// with our QPainter drawing.
#include "FuzzSupport.h"
#include "platform/pictures/MetafilePicture.h"
#include "platform/pictures/PictureError.h"

#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarnvell::fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const tarnvell::platform::MetafilePicture picture(std::vector<uint8_t>(data, data + size),
                                                          "fuzz.wmf");
        (void)picture.sizeAt(96);
        picture.render(QSize(220, 165));
    } catch (const tarnvell::platform::PictureError&) {
    }
    return 0;
}

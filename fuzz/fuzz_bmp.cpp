// libFuzzer target: the bitmap loader.
#include "FuzzSupport.h"
#include "platform/pictures/BitmapPicture.h"
#include "platform/pictures/PictureError.h"

// Feeds each input through a scratch .bmp file to the picture constructor, after one application
// start per process.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarnvell::fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tarnvell::fuzz::scratchFile(data, size, ".bmp");
    // A PictureError is an ordinary refusal; any other exception escapes and stops the fuzzer.
    try {
        const tarnvell::platform::BitmapPicture picture(path);
        (void)picture.size();
    } catch (const tarnvell::platform::PictureError&) {
    }
    return 0;
}

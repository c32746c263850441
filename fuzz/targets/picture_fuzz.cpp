// Picture files: PNG and binary PPM as the picture tests and the frame-dump tools read them.
#include <string>

#include "fuzz_target.h"
#include "sdk_picture.h"

namespace {

void Input(const u8* data, size_t size)
{
    // An exact-size copy: the reader must stay inside the file's own bytes.
    fuzz::ExactCopy exact(data, size);
    SubPicture picture;
    picture.width = 1;
    const SubPictureError error = SubDecodePicture(exact.Data(), size, &picture);
    if (error != SubPictureError::None) {
        if (!picture.Empty() || !picture.rgb.empty())
            fuzz::Fail("a picture that was refused was handed out");
        return;
    }
    if (picture.Empty() || picture.width > SUB_PICTURE_MAX_SIDE || picture.height > SUB_PICTURE_MAX_SIDE
        || u64(picture.width) * picture.height > SUB_PICTURE_MAX_PIXELS)
        fuzz::Fail("a picture outside the sizes read was accepted");
    if (picture.rgb.size() != size_t(picture.width) * picture.height * 3)
        fuzz::Fail("a picture's pixels do not fill its size");
}

void Seeds(const fuzz::Seeds& out)
{
    for (const char* path :
         {"tests/data/pictures/raster-scene-efb.png", "tests/data/pictures/raster-scene-shown.png"}) {
        std::string name = path;
        for (char& c : name)
            if (c == '/')
                c = '-';
        out.Add(name, fuzz::Seeds::SourceFile(path));
    }
    const std::string ppm = std::string("P6\n# a comment\n3 2\n255\n") + std::string(18, '\x7F');
    out.Add("small.ppm", fuzz::Bytes(ppm.begin(), ppm.end()));
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};

// TPL pictures: the version, the image table, image and palette headers and the pixel data they point at,
// read from a buffer and, as start-up reads them, from the disc into the memory-card header image.
#include <string>

#include "fuzz_target.h"
#include "ngc/e_ngcmemorycard.h"
#include "ngc/e_ngcsaveimage.h"
#include "ngc/e_tpl.h"

namespace {

void Input(const u8* data, size_t size)
{
    // An exact-size copy: the reader must stay inside the file's own bytes.
    fuzz::ExactCopy exact(data, size);
    u8* copy = exact.Data();
    ETplFile file = {copy, u32(size)};
    u32 count = ETpl::GetImageCount(file);
    for (u32 n = 0; n < count && n < 16; ++n) {
        ETplImageEntry entry;
        ETpl::GetImage(file, n, &entry);
        for (u32 length : {1u, ESaveHeaderImage::kIconSize, ESaveHeaderImage::kBannerSize})
            if (const u8* pixels = ETpl::GetImageData(file, n, length))
                if (pixels < copy || pixels + length > copy + size)
                    fuzz::Fail("image data outside the file was handed out");
    }
    ETpl::Validate(file, "fuzz.tpl");
    // A file of another version stops the program by design: only files that pass that check go further.
    if (ETpl::IsTpl(file)) {
        ENgcMemoryCard::UnpackTpl(file, "fuzz.tpl");
        fuzz::PutDiscFile(ESaveHeaderImage::kIconFile, data, size);
        fuzz::PutDiscFile(ESaveHeaderImage::kBannerFile, data, size);
        ESaveHeaderImage::LoadPictures();
    }
}

// The drive lists the disc's files when it is first used: the pictures are there from the start.
void SetUp()
{
    fuzz::PutDiscFile(ESaveHeaderImage::kIconFile, nullptr, 0);
    fuzz::PutDiscFile(ESaveHeaderImage::kBannerFile, nullptr, 0);
}

void Seeds(const fuzz::Seeds& out)
{
    for (const char* path : {"tests/data/disc/ngcicon.tpl", "tests/data/disc/ngcbanner.tpl", "disc/ngcicon.tpl",
                             "disc/ngcbanner.tpl"}) {
        std::string name = path;
        for (char& c : name)
            if (c == '/')
                c = '-';
        out.Add(name, fuzz::Seeds::SourceFile(path));
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};

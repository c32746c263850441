// Picture tests: reading, writing and comparing 8-bit RGB pictures.
#include "picture_compare.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "sdk_test.h"

// Pictures come from the substitute's frame buffer or from files, and ComparePictures judges one
// against another byte by byte. PicturesMatch turns its verdict string into a GoogleTest result,
// an empty string meaning a match. File access goes through the Sub* picture functions, with
// SubPicture as the form exchanged. A read that fails yields an empty Picture, which the
// comparison then reports as a size mismatch.
Picture Picture::Solid(u32 width, u32 height, u8 r, u8 g, u8 b)
{
    Picture p{width, height, std::vector<u8>(size_t(width) * height * 3)};
    p.Fill(0, 0, width, height, r, g, b);
    return p;
}

void Picture::Fill(u32 left, u32 top, u32 w, u32 h, u8 r, u8 g, u8 b)
{
    // The extent is tested as y - top < h because top + h could wrap in u32: top 10 with h
    // 0xFFFFFFFF would sum to 9 and fill nothing. The difference cannot wrap, since y starts at
    // top.
    for (u32 y = top; y < height && y - top < h; ++y)
        for (u32 x = left; x < width && x - left < w; ++x) {
            u8* px = At(x, y);
            px[0] = r;
            px[1] = g;
            px[2] = b;
        }
}

Picture EfbPicture(u32 width, u32 height)
{
    Picture p = Picture::Solid(width, height, 0, 0, 0);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            // Red sits in bits 16 to 23: 0xFF102030 is stored as 0x10, 0x20, 0x30.
            const u32 argb = SubGxEfbColour(x, y);
            u8* px = p.At(x, y);
            px[0] = u8(argb >> 16), px[1] = u8(argb >> 8), px[2] = u8(argb);
        }
    return p;
}

Picture FromSubPicture(SubPicture picture)
{
    return Picture{picture.width, picture.height, std::move(picture.rgb)};
}

SubPicture ToSubPicture(const Picture& picture)
{
    SubPicture p;
    p.width = picture.width;
    p.height = picture.height;
    p.rgb = picture.rgb;
    return p;
}

Picture ReadPicture(const std::string& path)
{
    SubPicture p;
    if (SubReadPicture(path, &p) != SubPictureError::None)
        return {};
    return FromSubPicture(std::move(p));
}

bool WritePicture(const Picture& picture, const std::string& path)
{
    // The length test comes first so that size() - 4 cannot wrap. The match is case-sensitive:
    // "a.PNG" is written as PPM.
    const bool png = path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0;
    return SubWritePicture(ToSubPicture(picture), path, png ? SubPictureFormat::Png : SubPictureFormat::Ppm)
        == SubPictureError::None;
}

std::string PictureOutputDir()
{
    std::error_code error;
    std::filesystem::path dir = std::filesystem::absolute("test-pictures", error);
    if (error)
        dir = "test-pictures";
    // A folder that already exists is no error. A failure here is not reported until a write into
    // the folder fails.
    std::filesystem::create_directories(dir, error);
    return dir.string();
}

std::string ReferencePicturePath(const std::string& name)
{
    const char* data = std::getenv("ENGINE_TEST_DATA");
    return data ? std::string(data) + "/pictures/" + name + ".png" : std::string();
}

Picture ReferencePicture(const std::string& name) { return ReadPicture(ReferencePicturePath(name)); }

namespace {

std::string Describe(const Picture& p)
{
    return p.Empty() ? std::string("no picture") : std::to_string(p.width) + " x " + std::to_string(p.height);
}

} // namespace

std::string ComparePictures(const Picture& actual, const Picture& reference, int tolerance, const std::string& name)
{
    std::ostringstream verdict;
    Picture difference;
    // Two empty pictures fail too, so a missing reference cannot pass. Equal byte counts also keep
    // the loop's index inside both arrays.
    if (actual.Empty() || reference.Empty() || actual.width != reference.width || actual.height != reference.height
        || actual.rgb.size() != reference.rgb.size()) {
        verdict << "size " << Describe(actual) << ", expected " << Describe(reference);
    } else {
        difference = Picture{actual.width, actual.height, std::vector<u8>(actual.rgb.size())};
        u32 bad = 0;
        for (size_t i = 0; i < actual.rgb.size(); ++i) {
            const int d = std::abs(int(actual.rgb[i]) - int(reference.rgb[i]));
            // Capped to fit a byte: a difference of 5 shows as 40, one of 32 (256) as 255.
            difference.rgb[i] = u8(d * 8 > 255 ? 255 : d * 8);
            // bad++ runs only for channels beyond the tolerance, and only the first of them is
            // described.
            if (d > tolerance && bad++ == 0) {
                // With width 4, byte 17 belongs to pixel 5, at (1, 1), channel B.
                const size_t pixel = i / 3;
                verdict << "pixel (" << pixel % actual.width << ", " << pixel / actual.width << ") channel "
                        << "RGB"[i % 3] << " is " << int(actual.rgb[i]) << ", expected " << int(reference.rgb[i]);
            }
        }
        // Returning here leaves no files behind for a match.
        if (bad == 0)
            return "";
        verdict << " (" << bad << " channels differ by more than " << tolerance << ")";
    }
    // A name with a "/" is used as given, and no folder is made for it.
    const std::string prefix = name.find('/') == std::string::npos ? PictureOutputDir() + "/" + name : name;
    const std::string ext = std::string(".") + SubPictureExtension(SubDefaultPictureFormat());
    std::string written;
    auto put = [&](const Picture& p, const char* what) {
        // After a size mismatch the difference is still empty, so it is skipped.
        if (p.Empty())
            return;
        const std::string path = prefix + "-" + what + ext;
        written += (written.empty() ? "" : ", ") + (WritePicture(p, path) ? path : "(could not write " + path + ")");
    };
    put(actual, "actual");
    put(reference, "reference");
    put(difference, "difference");
    verdict << "; pictures: " << (written.empty() ? std::string("none (both are empty)") : written);
    return verdict.str();
}

testing::AssertionResult PicturesMatch(const Picture& actual, const Picture& reference, const std::string& name,
                                       int tolerance)
{
    const std::string verdict = ComparePictures(actual, reference, tolerance, name);
    if (verdict.empty())
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << name << ": " << verdict;
}

// Texture export: the TGA image, the texture description and the shader description.
#include "material/e_texturewriter.h"

#include <cstring>
#include <initializer_list>

#include "base/e_endian.h"
#include "graphics/e_texture.h"
#include "io/e_filesystem.h"
#include "material/e_texturepixels.h"
#include "memory/e_heap.h"
#include "text/e_format.h"

namespace {

// Exports a texture as a TGA image and two text descriptions, TDF and SDF, that share one base
// name. ExportTexture maps the pixels, Setup confines the path and stores the name, size and pixel
// pointers in the writer, and the Write methods build a whole file in memory before WriteFile
// stores it. Setup has to come first, since FilePath refuses an empty name. The pixel and palette
// pointers are borrowed from the mapping, so the image is written while it lasts and the pointers
// are cleared afterwards.
constexpr char kTgaSignature[] = "TRUEVISION-XFILE";
constexpr u32  kLineBytes = 128;

bool AllowedInName(char c)
{
    // Capitals are missing because ConfinePath lowers a character before asking. The dot is
    // missing too, so the only extension a file gets is the one FilePath adds.
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Appends one line formatted into a bounded buffer, ended by a line feed; false when it did not fit.
bool AppendLine(EString& text, const char* format, const char* a, const char* b = "")
{
    char line[kLineBytes];
    const s32 n = ESnprintf(line, sizeof(line), format, a, b);
    // Leaves room for the line feed and the closing zero: 126 characters is the longest line that
    // fits the 128 bytes.
    if (n < 0 || u32(n) + 1 >= sizeof(line))
        return false;
    line[n] = '\n';
    line[n + 1] = 0;
    text.Append(line);
    return true;
}

// A description text: null and "" take the default; CR, LF or an over-long text refuse.
bool OptionText(const char* given, const char* fallback, const char** out)
{
    if (!given || !given[0]) {
        *out = fallback;
        return true;
    }
    const u32 length = u32(std::strlen(given));
    // A line break inside a value would start a line of its own in the description.
    if (length > ETdfOptions::kMaxText || std::strchr(given, '\r') || std::strchr(given, '\n'))
        return false;
    *out = given;
    return true;
}

} // namespace

// ---- Paths --------------------------------------------------------------------------------------------

bool ETextureWriter::ConfinePath(const char* path, EString* out)
{
    if (!path || !path[0] || !out)
        return false;
    const u32 length = u32(std::strlen(path));
    // Refuses paths that start at a root or name a drive, and those too long for the buffer below.
    if (length > kMaxPathLength || path[0] == '/' || path[0] == '\\' || std::strchr(path, ':'))
        return false;
    char confined[kMaxPathLength + 1];
    u32 partStart = 0;
    // Runs one step past the last character so that the closing zero ends the final part the way a
    // separator does.
    for (u32 i = 0; i <= length; ++i) {
        const char c = i < length ? path[i] : 0;
        if (c == '/' || c == '\\' || c == 0) {
            const u32 partLength = i - partStart;
            if (partLength == 0)
                return false;                        // "//", a trailing separator
            const char* part = path + partStart;
            // Tested on the original characters, as dots turn into underscores below. Three dots
            // are an ordinary name and become "___".
            if ((partLength == 1 && part[0] == '.') || (partLength == 2 && part[0] == '.' && part[1] == '.'))
                return false;
            confined[i] = c ? '/' : 0;
            partStart = i + 1;
            continue;
        }
        const char lower = Lower(c);
        // "Skins\Hero 01.tga" comes out as "skins/hero_01_tga". Different paths can therefore end
        // up with the same name.
        confined[i] = AllowedInName(lower) ? lower : '_';
    }
    const u32 folderLength = u32(std::strlen(kExportFolder));
    // The slash must follow directly, so a name that merely begins with the folder's letters is
    // not taken for the folder. It is looked at only when the letters match, which keeps the index
    // inside the text.
    const bool inFolder = std::strncmp(confined, kExportFolder, folderLength) == 0 && confined[folderLength] == '/';
    if (inFolder) {
        out->Assign(confined);
    } else {
        out->Assign(kExportFolder);
        out->AppendChar('/');
        out->Append(confined);
    }
    return true;
}

bool ETextureWriter::FilePath(const char* extension, char* out, u32 capacity) const
{
    // A result that was cut short is refused, so a file is never written under a truncated name.
    // An empty name would leave just the extension and is refused as well.
    const s32 n = ESnprintf(out, capacity, "%s.%s", mName.CStr(), extension);
    return n > 0 && u32(n) < capacity && !mName.IsEmpty();
}

bool ETextureWriter::Setup(const char* path, const u8* pixelRows, u32 rowPitch, const u8* colours,
                           u32 colourCount, const ETexture* texture)
{
    // ConfinePath leaves its output alone when it refuses a path. Clearing first keeps the
    // previous export's name from being used again.
    mName.Clear();
    if (!ConfinePath(path, &mName) || !texture)
        return false;
    // Only the pointers are kept, so the pixels and colours must stay mapped until WriteTga has
    // run.
    pixels = pixelRows;
    pitch = rowPitch;
    palette = colours;
    paletteEntries = colours ? colourCount : 0;
    texelBits = texture->GetDesc().bitsPerTexel;
    width = texture->GetDesc().width;
    height = texture->GetDesc().height;
    return true;
}

// ---- Files --------------------------------------------------------------------------------------------

int ETextureWriter::WriteFile(const char* path, const void* data, u32 size)
{
    EStream* stream = EFileOpen(path, "w");
    if (!stream)
        return 0;
    const u32 written = stream->Write(data, size);
    EFileClose(stream);
    // The stream is closed before the count is judged, and a short write answers 0.
    return written == size ? 1 : 0;
}

int ETextureWriter::WriteTga()
{
    // Four bytes a pixel are written; any other depth, or pixels the writer cannot read, would not fit.
    if (pixelDepth != 32 || !pixels || (texelBits != 32 && !(texelBits == 8 && palette)))
        return 0;
    // The extra 16 bytes are for the folder and the extension; FilePath refuses a path that still
    // does not fit.
    char path[kMaxPathLength + 16];
    if (!FilePath("tga", path, sizeof(path)))
        return 0;
    // Worked out in 64 bits: 65535 x 65535 x 4 is over 17 billion and would wrap in 32, giving a
    // buffer far too small for the loops below.
    const u64 pixelBytes = u64(width) * height * 4;
    const u64 size64 = u64(colorMapDepth / 8) * colorMapLength + pixelBytes + kHeaderBytes + kFooterBytes;
    if (size64 > 0x7FFFFFFFu)
        return 0;
    const u32 size = u32(size64);
    u8* file = static_cast<u8*>(EHeap::GetVMHeap()->Alloc(size));
    if (!file)
        return 0;
    // The footer depends on this: its two offsets and its last byte are never written and must be
    // 0.
    std::memset(file, 0, size);

    file[0] = idLength;
    file[1] = colorMapType;
    file[2] = imageType;
    // TGA stores its 16-bit fields low byte first, unlike the big-endian texels read below.
    ELE::Write16(file + 3, colorMapFirst);
    ELE::Write16(file + 5, colorMapLength);
    file[7] = colorMapDepth;
    ELE::Write16(file + 8, xOrigin);
    ELE::Write16(file + 10, yOrigin);
    ELE::Write16(file + 12, width);
    ELE::Write16(file + 14, height);
    file[16] = pixelDepth;
    file[17] = descriptor;

    u8* out = file + kHeaderBytes;
    for (u32 y = 0; y < height; ++y) {
        // Source rows are a pitch apart and may carry padding, while the file's rows follow each
        // other without gaps.
        const u8* row = pixels + u64(y) * pitch;
        for (u32 x = 0; x < width; ++x, out += 4) {
            u32 colour;
            if (texelBits == 32)
                colour = EBE::Read32(row + x * 4);
            else
                colour = row[x] < paletteEntries ? EBE::Read32(palette + row[x] * 4) : 0u;
            // A texel 0x11223344 is written as the bytes 33 22 11 44.
            out[0] = u8(colour >> 8);       // blue
            out[1] = u8(colour >> 16);      // green
            out[2] = u8(colour >> 24);      // red
            out[3] = u8(colour);            // alpha
        }
    }
    // Footer: extension area and developer directory offsets (0), the signature, "." and a zero byte.
    std::memcpy(out + 8, kTgaSignature, 16);
    out[24] = '.';

    const int written = WriteFile(path, file, size);
    EHeap::GetVMHeap()->Free(file);
    return written;
}

int ETextureWriter::WriteTdf(const ETdfOptions* options)
{
    // A null pointer means default options, and a field left empty or 0 takes its own default
    // further down.
    ETdfOptions o = options ? *options : ETdfOptions{};
    const char *filter, *format, *wrap;
    if (!OptionText(o.filter, "LancZos3", &filter) || !OptionText(o.format, "Index256", &format) ||
        !OptionText(o.wrap, "Tile", &wrap))
        return 0;
    char path[kMaxPathLength + 16];
    if (!FilePath("tdf", path, sizeof(path)))
        return 0;
    char w[12], h[12];
    // Twelve bytes are enough for the ten digits of the largest u32 and the closing zero.
    ESnprintf(w, sizeof(w), "%u", o.width ? o.width : u32(width));
    ESnprintf(h, sizeof(h), "%u", o.height ? o.height : u32(height));

    EString text;
    // Fixed lines go in as arguments, not as the format, so a percent sign in them would have no
    // effect.
    bool ok = AppendLine(text, "%s%s", "Version=3") && AppendLine(text, "%s%s", "MinorVersion=0");
    for (const char* platform : {"PS2", "XBox", "NGC"}) {
        const bool ngc = std::strcmp(platform, "NGC") == 0;
        // Writes lines such as "PS2:Width=256". Once ok is false nothing more is appended and no
        // file is written.
        ok = ok && AppendLine(text, "%s:Width=%s", platform, w) && AppendLine(text, "%s:Height=%s", platform, h) &&
             AppendLine(text, "%s:Filter=%s", platform, filter) && AppendLine(text, "%s:Format=%s", platform, format) &&
             AppendLine(text, "%s:Trilinear=True", platform) && AppendLine(text, "%s:Mipmap=False", platform) &&
             AppendLine(text, "%s:Composite=%s", platform, ngc ? "True" : "False") &&
             AppendLine(text, "%s:U=%s", platform, wrap) && AppendLine(text, "%s:V=%s", platform, wrap);
    }
    if (!ok)
        return 0;
    return WriteFile(path, text.CStr(), text.Length());
}

int ETextureWriter::WriteSdf()
{
    char path[kMaxPathLength + 16];
    if (!FilePath("sdf", path, sizeof(path)))
        return 0;
    // The lines are split into two tables because the line naming the texture has to stand between
    // them.
    static const char* const kLines[] = {
        "Version=3", "MinorVersion=0", "AmbientColor=[R=255, G=255, B=255]", "AmbientScale=1",
        "BackfaceCull=False", "DiffuseColor=[R=255, G=255, B=255]", "DiffuseScale=1", "FaceCamera=Normal",
        "FrontfaceCull=False", "LightOtherSide=False", "PassCount=1", "RuntimeLight=False", "Shadow=Normal",
        "Sort=Objects", "SortOffset=0", "0:AlphaBlendEnabled=True", "0:AlphaTest=False",
        "0:AlphaTestThreshold=0.01", "0:BlendEquation=[Src,Dst,Src,Dst,1]", "0:FramesPerTexture=1",
        "0:GouraudShaded=True", "0:MipmapShift=0", "0:Projection=Side", "0:RenderMode=Modulate",
        "0:SequenceCount=0", "0:TextureCoordinateSource=First", "0:TextureCount=1",
    };
    static const char* const kTail[] = {
        "0:TextureSequence=", "0:UOffset=0", "0:UScale=1", "0:UScroll=0", "0:VOffset=0", "0:VScale=1",
        "0:VScroll=0", "0:ZTest=True", "0:ZWrite=True",
    };
    // The texture is named by the file part of the name: after the last '/', else after the last ':'.
    const char* name = mName.CStr();
    const char* slash = std::strrchr(name, '/');
    const char* colon = std::strrchr(name, ':');
    const char* filePart = slash ? slash + 1 : colon ? colon + 1 : name;

    EString text;
    bool ok = true;
    for (const char* line : kLines)
        ok = ok && AppendLine(text, "%s%s", line);
    // The part after the last slash is used, so a name ending in "skins/hero" gives
    // "0:TextureName0=hero.tga". A file part over 107 characters makes the line too long, and the
    // whole description is then refused.
    ok = ok && AppendLine(text, "0:TextureName0=%s%s", filePart, ".tga");
    for (const char* line : kTail)
        ok = ok && AppendLine(text, "%s%s", line);
    if (!ok)
        return 0;
    return WriteFile(path, text.CStr(), text.Length());
}

int ETextureWriter::WriteAll()
{
    // Stops at the first failure, so the files after it are not attempted; those already written
    // stay.
    return WriteTga() && WriteTdf(nullptr) && WriteSdf() ? 1 : 0;
}

// ---- Export -------------------------------------------------------------------------------------------

int ExportTexture(ETextureWriter* writer, const char* path, ETexture* texture, bool writeTdf, bool writeSdf,
                  const ETdfOptions* options)
{
    if (!writer || !texture || !path || !path[0])
        return 0;
    EString confined;
    // Checked before the texture is mapped. Setup confines the same path again and reaches the
    // same result.
    if (!ETextureWriter::ConfinePath(path, &confined))
        return 0;
    ETexturePixels mapped;
    if (mapped.Begin(texture, ETexture::kAccessRead)) {
        const u8* colours = texture->GetDesc().hasPalette ? mapped.Palette() : nullptr;
        // The image has to be written here, while the mapping still holds the rows the writer
        // points to.
        if (writer->Setup(path, mapped.Row(0), mapped.Pitch(), colours, mapped.PaletteEntries(), texture))
            writer->WriteTga();
        mapped.End();
    } else {
        // Pixels that cannot be mapped rule out the image only. The name and size are still set,
        // so both descriptions can be written.
        writer->Setup(path, nullptr, 0, nullptr, 0, texture);
    }
    // The mapping has ended, so the stored pointers lead nowhere. With pixels null, a later
    // WriteTga returns 0 instead of reading through them.
    writer->pixels = nullptr;
    writer->palette = nullptr;
    if (writeTdf)
        writer->WriteTdf(options);
    if (writeSdf)
        writer->WriteSdf();
    // Means the arguments were accepted; the results of the separate writes are not passed on.
    return 1;
}

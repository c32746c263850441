// A writable device for IFF files in tests and fuzz targets: files held in memory by path, reached through
// the game file system for paths ending ".iff" or ".IFF" (the opener outranks the disc's for those), so
// that what an IFF file writes back can be read again. A read open ("rb") of a missing file opens nothing;
// an update open ("r+b") makes the file when it is missing, as a device that takes writes does, and stores
// the stream's bytes when it is closed. Like any stream device it cannot cut a file shorter: a write-back of
// fewer bytes leaves the old tail in place. Beside it, a builder of IFF file bytes (headers and chunks most
// significant byte first) and a walker of the chunks of such bytes. No test framework here, so the fuzz
// build can use it.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "byte_builders.h"
#include "io/e_filesystem.h"

namespace ifftest {

typedef std::vector<u8> Bytes;

class IffDevice {
public:
    // Registers the opener (once per process is enough; a second registration is ignored).
    static void Attach()
    {
        gFileSystem.RegisterOpener(&Open, kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset, "iff");
        gFileSystem.RegisterOpener(&Open, kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset, "IFF");
    }

    static std::map<std::string, Bytes>& Files()
    {
        static std::map<std::string, Bytes> files;
        return files;
    }
    static bool Has(const std::string& path) { return Files().count(path) != 0; }
    static int& UpdateOpens()
    {
        static int count = 0;
        return count;
    }

private:
    class FileStream : public streamtest::ByteStream {
    public:
        FileStream(std::string path, Bytes bytes, bool update)
            : streamtest::ByteStream(std::move(bytes)), mPath(std::move(path)), mUpdate(update) {}
        void Close() override
        {
            if (mUpdate)
                Files()[mPath] = Data();
            delete this;
        }

    private:
        std::string mPath;
        bool        mUpdate;
    };

    static EStream* Open(u32, const char* path, const char* mode, u32, u32, u32)
    {
        const bool update = (EModeFlags(mode) & 0x2) != 0;
        auto found = Files().find(path);
        if (found == Files().end() && !update)
            return nullptr;
        if (update)
            ++UpdateOpens();
        return new FileStream(path, found == Files().end() ? Bytes() : found->second, update);
    }
};

// IFF file bytes, field by field, most significant byte first.
struct IffBytes {
    streamtest::BE out;

    // The 64-byte header with version "major.minor" and the map offset at 60.
    IffBytes& Header(char major = '2', char minor = '5', u32 mapOffset = 0)
    {
        static const char kHeader[] = "IFF FILE 2.5:TYPE FOLLOWED BY SIZE\0 QUERN HALBRECK & TARVO 1";
        out.bytes.insert(out.bytes.end(), kHeader, kHeader + 60);
        out.bytes[9] = u8(major);
        out.bytes[11] = u8(minor);
        out.u32v(mapOffset);
        return *this;
    }
    // A chunk: its 76-byte header (the size counts the header) and its data.
    IffBytes& Chunk(const char (&type)[5], s16 id, u16 flags, const char* name, const Bytes& data)
    {
        return ChunkSized(type, u32(data.size()) + 76, id, flags, name, data);
    }
    IffBytes& ChunkSized(const char (&type)[5], u32 size, s16 id, u16 flags, const char* name, const Bytes& data)
    {
        out.text(type, false);
        out.u32v(size);
        out.u16v(u16(id));
        out.u16v(flags);
        Bytes field(64, 0);
        for (size_t i = 0; name[i] != 0 && i < 63; ++i)
            field[i] = u8(name[i]);
        out.raw(field);
        out.raw(data);
        return *this;
    }
    u32 At() const { return u32(out.bytes.size()); }
    const Bytes& Get() const { return out.bytes; }
};

struct ChunkView {
    u32         offset;
    std::string type;
    u32         size;
    s16         id;
    u16         flags;
    std::string name;
};

// The chunks of IFF bytes from offset 64, up to the first header that does not fit or has a size below 76,
// or up to `end` when it is given.
inline std::vector<ChunkView> Chunks(const Bytes& b, u32 end = 0)
{
    std::vector<ChunkView> chunks;
    const u32 limit = end ? end : u32(b.size());
    for (u32 pos = 64; pos + 76 <= limit;) {
        ChunkView c;
        c.offset = pos;
        c.type.assign(reinterpret_cast<const char*>(&b[pos]), 4);
        c.size = streamtest::ReadBE32At(b, pos + 4);
        c.id = s16((b[pos + 8] << 8) | b[pos + 9]);
        c.flags = u16((b[pos + 10] << 8) | b[pos + 11]);
        const char* name = reinterpret_cast<const char*>(&b[pos + 12]);
        c.name.assign(name, strnlen(name, 64));
        if (c.size < 76)
            break;
        chunks.push_back(c);
        pos += c.size;
    }
    return chunks;
}

} // namespace ifftest

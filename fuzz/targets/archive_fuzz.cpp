// Archive reads: a set's resources found through its index table (offset and size) and read from its
// archive "DATA/<name>.ARC" on the loader thread, each behind its resource header.
#include <string>

#include "disc_index_test_support.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "io/e_payloadreader.h"
#include "io/e_resourceheader.h"
#include "resource/e_resource.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourceset.h"

namespace {

constexpr u32 kSignature = ESignature("FUZZ");

class Payload : public EResource {
public:
    u32 sum = 0;
};

// Reads each resource as the engine's readers do: the header, then the payload field by field within the
// size the index gives.
class ArchiveSet : public EResourceSet {
public:
    EResource* Create(EStream* stream, u32 size, u32 id) override
    {
        EResourceHeader header;
        if (!stream || !header.Read(*stream, kSignature, 1, 3))
            return nullptr;
        EPayloadReader payload(*stream, header.mPayloadSize < size ? header.mPayloadSize : size);
        fuzz::ExactCopy bytes(nullptr, payload.Left());
        if (!payload.Bytes(bytes.Data(), u32(bytes.Size())))
            return nullptr;
        Payload* resource = new Payload();
        for (size_t i = 0; i < bytes.Size(); ++i)
            resource->sum += bytes.Data()[i];
        resource->SetId(id);
        return resource;
    }
};

ArchiveSet gSet;

void SetUp()
{
    // The drive lists the disc's files when it is first used: the index and the archive are there from the
    // start.
    fuzz::PutDiscFile("DATA/INDEX.IND", nullptr, 0);
    fuzz::PutDiscFile("DATA/THINGS.ARC", nullptr, 0);
    gResourceLoader->Start();
    gSet.Init("things");
}

void Input(const u8* data, size_t size)
{
    std::vector<fuzz::Bytes> files = fuzz::Split(data, size, 2);
    gSet.CloseArchive();   // the archive is opened afresh, at its new length
    fuzz::PutDiscFile("DATA/INDEX.IND", files[0].data(), files[0].size());
    fuzz::PutDiscFile("DATA/THINGS.ARC", files[1].data(), files[1].size());
    gResourceLoader->ReadIndexFiles();
    u32 count = gSet.IndexCount();
    for (u32 i = 0; i < count && i < 16; ++i) {
        u32 id = gSet.IndexId(i);
        if (EResource* resource = gSet.GetAndWait(id))
            gSet.Release(resource, false);
    }
}

fuzz::Bytes Resource(u32 version, const char* name, const fuzz::Bytes& payload)
{
    return fuzz::Resource(kSignature, version, payload, EResourceHeader::kNoVariant, name);
}

void Seeds(const fuzz::Seeds& out)
{
    disctest::Archive archive;
    archive.Add(3, Resource(1, "chair", streamtest::CountingBytes(40)))
           .Add(0x90000000u, Resource(3, nullptr, streamtest::CountingBytes(7)))
           .Add(7, Resource(2, "table", {}));
    out.Add("three-resources", fuzz::Join({disctest::IndexFile({{"things", archive.Table()}}), archive.bytes}));
    out.Add("bundled-disc", fuzz::Join({fuzz::Seeds::SourceFile("disc/data/index.ind"), archive.bytes}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};

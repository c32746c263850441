// Behaviour-tree sets: an IFF image behind a "QUIL" header or behind a named 20-byte prefix, its chunks
// walked and its "BHAV" trees found by id, by position and by name.
#include <cstring>

#include "data/e_rquilltreeset.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "resource/e_resourcesets.h"

namespace {

void SetUp()
{
    gQuillTreeSetSet.Init("quilltreesets");
    ERQuillTreeSet::InstallReader();
}

void CheckTrees(const ERQuillTreeSet& set)
{
    const ERQuillTreeSet::Tree* trees = set.GetTrees();
    // Every tree's name is terminated inside its chunk's name field, which its data follows.
    for (u32 i = 0; i < set.GetTreeCount(); ++i) {
        const ERQuillTreeSet::Tree& t = trees[i];
        if (std::strlen(t.name) >= 64 || t.data - reinterpret_cast<const u8*>(t.name) != 64)
            fuzz::Fail("a tree's name or data is not where its chunk keeps them");
        if (set.FindTreeData(t.id) == nullptr)
            fuzz::Fail("a tree of the table is not found by its id");
        if (t.bytes > set.GetImageSize())
            fuzz::Fail("a tree's data is larger than the image");
        // Every byte the record gives the tree is read: the sanitizers see one past the image.
        volatile u8 sink = 0;
        for (u32 b = 0; b < t.bytes; ++b)
            sink = sink ^ t.data[b];
        u32 first = 0;
        while (std::strcmp(trees[first].name, t.name) != 0)
            ++first;
        if (set.FindTreeIdByName(t.name) != trees[first].id)
            fuzz::Fail("a tree of the table is not found by its name");
        if (set.GetTreeByIndex(i + 1) != t.id)
            fuzz::Fail("a tree is not found at its position");
        if (i > 0 && s32(trees[i - 1].id) > s32(t.id))
            fuzz::Fail("the table is not in id order");
    }
    set.GetTreeByIndex(0);
    set.GetTreeByIndex(set.GetTreeCount() + 1);
    set.FindTreeData(0xFFFFFFFFu);
    set.FindTreeIdByName("no such tree");
}

void Input(const u8* data, size_t size)
{
    ERQuillTreeSet* set = fuzz::Make<ERQuillTreeSet>(gQuillTreeSetSet, fuzz::Bytes(data, data + size), 3);
    if (!set)
        fuzz::Fail("the set made no behaviour-tree set");
    if (set->GetImageSize() > size)
        fuzz::Fail("the image is larger than the bytes it came from");
    CheckTrees(*set);
    set->Release();
}

// One chunk: type, size of the whole chunk, id, two bytes, a 64-byte name, then the data.
void Chunk(streamtest::BE& out, const char* type, u16 id, const char* name, const fuzz::Bytes& data)
{
    out.text(type, false).u32v(76 + u32(data.size())).u16v(id).u16v(0);
    fuzz::Bytes field(64, 0);
    std::memcpy(field.data(), name, std::strlen(name));
    out.raw(field).raw(data);
}

void Seeds(const fuzz::Seeds& out)
{
    streamtest::BE image;
    image.raw(fuzz::Bytes(64, 'h'));
    Chunk(image, "BHAV", 4097, "Walk To Fridge", {0xA1, 0xA2});
    Chunk(image, "BCON", 5, "constants", {0xB1});
    Chunk(image, "BHAV", 4096, "idle", {0xC1, 0xC2, 0xC3});
    out.Add("quil", fuzz::Resource(ESignature("QUIL"), 3, image.bytes));
    // The headerless form: 16 bytes, the length of what follows, a name, then the image.
    streamtest::BE named;
    named.raw(fuzz::Bytes(16, 0)).u32v(u32(6 + image.bytes.size())).text("trees").raw(image.bytes);
    out.Add("prefixed", named.bytes);
    out.Add("empty-image", fuzz::Resource(ESignature("QUIL"), 3, fuzz::Bytes(64, 0)));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};

// The disc index files "DATA/INDEX.IND" and "DATA/INDEX1.IND": count word, directory, size word, names and
// set tables, read whole and searched by set name and by resource id.
#include <string>

#include "disc_index_test_support.h"
#include "fuzz_target.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourceset.h"

namespace {

// A set that is only ever looked up in: nothing is loaded.
class LookupSet : public EResourceSet {
public:
    EResource* Create(EStream*, u32, u32) override { return nullptr; }
};

LookupSet gSets[3];
const char* const kSetNames[3] = {"textures", "things", "models"};

void SetUp()
{
    // The drive lists the disc's files when it is first used: both index files are there from the start.
    fuzz::PutDiscFile("DATA/INDEX.IND", nullptr, 0);
    fuzz::PutDiscFile("DATA/INDEX1.IND", nullptr, 0);
    gResourceLoader->Start();
    for (int i = 0; i < 3; ++i)
        gSets[i].Init(kSetNames[i]);
}

void Input(const u8* data, size_t size)
{
    std::vector<fuzz::Bytes> files = fuzz::Split(data, size, 2);
    fuzz::PutDiscFile("DATA/INDEX.IND", files[0].data(), files[0].size());
    fuzz::PutDiscFile("DATA/INDEX1.IND", files[1].data(), files[1].size());
    gResourceLoader->ReadIndexFiles();
    for (LookupSet& set : gSets) {
        u32 count = set.IndexCount();
        for (u32 i = 0; i < count && i < 64; ++i) {
            u32 id = set.IndexId(i);
            u32 offset = 0, bytes = 0;
            if (!set.FindIndexEntry(id, &offset, &bytes))
                continue;   // ids out of order are not found by the bisection: the file's fault, no harm
            set.Contains(id);
        }
        set.FindIndexEntry(0, nullptr, nullptr);
        set.FindIndexEntry(0xFFFFFFFFu, nullptr, nullptr);
    }
    gResourceLoader->FindSetIndexTable("not a set");
}

void Seeds(const fuzz::Seeds& out)
{
    using disctest::IndexFile;
    using disctest::Table;
    out.Add("bundled-disc", fuzz::Join({fuzz::Seeds::SourceFile("disc/data/index.ind"), {}}));
    out.Add("test-disc", fuzz::Join({fuzz::Seeds::SourceFile("tests/data/disc/data/index.ind"), {}}));
    out.Add("two-files",
            fuzz::Join({IndexFile({{"things", Table({{3, 100, 10}, {7, 200, 20}, {0x90000000u, 300, 30}})},
                                   {"none", Table({})}}),
                        IndexFile({{"textures", Table({{9, 0, 4}})}, {"models", Table({{5, 0, 4}, {6, 4, 8}})}})}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};

// The costume and grandparent tables: the input read as a 'CCST' blob and as a 'CGGP' blob. Each read stays
// inside the bytes; a blob that does not read leaves the default table; one that reads is written again, and
// what is written reads back to the same bytes.
//
// Input: the blob (header and stream). Seeds: the sample disc's two tables.
#include "description/costumetable.h"
#include "description/grandparenttable.h"
#include "fuzz_target.h"
#include "sample_costumes.h"
#include "simulator/core/resourceblob.h"
#include "tree_paths.h"

namespace {

fuzz::Bytes Taken(ResourceBlob* blob)
{
    if (!blob)
        fuzz::Fail("a table that read makes no blob");
    fuzz::Bytes bytes(blob->data, blob->data + blob->size);
    FreeResourceBlob(blob);
    return bytes;
}

template <typename Table> void Check(const fuzz::ExactCopy& input, u32 defaults)
{
    Table table;
    if (!table.ReadBlob(input.Data(), u32(input.Size()))) {
        if (table.Count(true) != defaults || table.Count(false) != defaults)
            fuzz::Fail("a blob that did not read left another table than the defaults");
        return;
    }
    const fuzz::Bytes once = Taken(table.MakeBlob());
    Table back;
    if (!back.ReadBlob(once.data(), u32(once.size())) || Taken(back.MakeBlob()) != once)
        fuzz::Fail("a written table does not read back the same");
}

void Input(const u8* data, size_t size)
{
    const fuzz::ExactCopy input(data, size);
    Check<CostumeTable>(input, CostumeTable::kCostumeCount);
    Check<GrandparentTable>(input, GrandparentTable::kEntryCount);
}

void Seeds(const fuzz::Seeds& out)
{
    CostumeTable costumes;
    GrandparentTable grandparents;
    std::string problem;
    if (!sampledisc::ReadCostumesSource(treepaths::SampleDiscSources(), &costumes, &grandparents, &problem))
        fuzz::Fail("the sample disc's costumes cannot be read");
    out.Add("costumes", Taken(costumes.MakeBlob()));
    out.Add("grandparents", Taken(grandparents.MakeBlob()));
}

} // namespace

const fuzz::Target gFuzzTarget = {.input = Input, .seeds = Seeds};

// The sample disc's costume and grandparent tables (see sample_costumes.h).
#include "sample_costumes.h"

#include <set>
#include <vector>

#include "data/e_rbinary.h"
#include "resource/e_resource.h"
#include "sample_bodyparts.h"
#include "simulator/core/resourceblob.h"

namespace sampledisc {

namespace {

// The blob of a table in the binaries set's stored form.
Bytes BinaryOf(ResourceBlob* blob)
{
    // No blob gives an empty result, without the "BINR" wrapping, so a caller can tell it from a
    // stored table.
    if (!blob)
        return {};
    // The bytes are copied out before the blob is freed. This function takes over the blob, so the
    // caller must not use or free it afterwards.
    const Bytes payload(blob->data, blob->data + blob->size);
    FreeResourceBlob(blob);
    return Stored(ESignature("BINR"), ERBinary::kVersion, payload);
}

} // namespace

bool ReadCostumesSource(const std::string& sources, CostumeTable* costumes, GrandparentTable* grandparents,
                        std::string* problem)
{
    BodyPartsSource catalogue;
    // The body parts are read first because each entry below is checked against them; if they
    // fail, neither table has been touched.
    if (!ReadBodyPartsSource(sources, &catalogue, problem))
        return false;
    // Entries the file does not name keep these defaults, and the rows below replace single
    // entries in the finished tables.
    costumes->BuildDefaults();
    grandparents->BuildDefaults();
    std::set<std::string> dressed;
    return ReadSourceFields(sources + "/costumes.txt", problem, [&](const std::vector<std::string>& f,
                                                                   const std::string& where) {
        const bool costume = !f.empty() && f[0] == "costume";
        if (f.size() < 3 || (!costume && f[0] != "grandparent")) {
            *problem = where + "expected \"costume<tab>NAME\" or \"grandparent<tab>N<tab>NAME\" and the fields";
            return false;
        }
        // Skips the key fields: a costume has its kind and name, a grandparent also a number, so
        // the description starts one field later.
        const size_t firstField = costume ? 2 : 3;
        if (!costume && f.size() < 4) {
            *problem = where + "a grandparent line is \"grandparent<tab>N<tab>FIRST LAST\" and the fields";
            return false;
        }
        KinDescription d;
        const std::vector<std::string> fields(f.begin() + long(firstField), f.end());
        // The description's name is the costume's own name, or for a grandparent the third field.
        // On failure `problem` already holds the reason, and the next step puts the line's
        // position in front of it.
        if (!ReadDescriptionFields(fields, costume ? f[1] : f[2], &d, problem)) {
            *problem = where + *problem;
            return false;
        }
        const std::vector<std::string> missing = MissingParts(catalogue, d);
        if (!missing.empty()) {
            *problem = where + "the entry wears " + missing[0] + ", which bodyparts.txt lacks";
            return false;
        }
        // Gender is part of the key, so one costume may be dressed once for males and once for
        // females: "costume X male" and "costume X female" are different entries.
        const std::string key = f[0] + " " + f[1] + (d.isMale ? " male" : " female");
        if (!dressed.insert(key).second) {
            *problem = where + "the " + f[0] + " " + f[1] + " of that gender is dressed twice";
            return false;
        }
        if (costume) {
            if (!costumes->SetByName(d.isMale, f[1].c_str(), d)) {
                *problem = where + "\"" + f[1] + "\" is not a costume of the table";
                return false;
            }
            return true;
        }
        long long number = 0;
        // The number is tested first, so SetDescription is called only with an index from 0 to
        // kEntryCount - 1.
        if (!ParseWhole(f[1], 10, 0, GrandparentTable::kEntryCount - 1, &number) ||
            !grandparents->SetDescription(d.isMale, u32(number), d)) {
            *problem = where + "\"" + f[1] + "\" is not a grandparent number (0..25)";
            return false;
        }
        return true;
    });
}

Bytes CostumesResource(CostumeTable& costumes) { return BinaryOf(costumes.MakeBlob()); }

Bytes GrandparentsResource(GrandparentTable& grandparents) { return BinaryOf(grandparents.MakeBlob()); }

} // namespace sampledisc

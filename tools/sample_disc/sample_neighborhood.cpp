// The sample disc's default neighbourhood file (see sample_neighborhood.h).
#include "sample_neighborhood.h"

#include <cstdlib>
#include <fstream>
#include <set>

#include "ngh_builders.h"
#include "simulator/core/nghlayout.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"

namespace sampledisc {

namespace {

// A whole number in [low, high] in the given base; false when the text is not one.
bool ParseNumber(const std::string& text, int base, long long low, long long high, long long* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, base);
    if (*end != '\0' || value < low || value > high)
        return false;
    *out = value;
    return true;
}

// Plain ASCII text as UTF-16 (the source keeps names to printable ASCII).
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

bool PrintableAscii(const std::string& text)
{
    for (char c : text)
        if (c < 0x20 || c > 0x7E)
            return false;
    return !text.empty();
}

// Every chunk of `type` the file object holds (in the current house for house types), in list order.
std::vector<nghtest::Chunk> ChunksOf(NghResFile& file, u32 type)
{
    std::vector<nghtest::Chunk> out;
    for (s32 i = 1; ResourceBlob* blob = file.GetResourceAt(type, i, nullptr); ++i) {
        s16 id = 0;
        file.GetResourceId(blob, id);
        out.push_back({type, u16(id), Bytes(blob->data, blob->data + blob->size)});
    }
    return out;
}

} // namespace

bool ReadNeighborhoodSource(const std::string& sources, NeighborhoodSource* out, std::string* problem)
{
    const std::string path = sources + "/neighborhood.txt";
    std::ifstream in(path);
    if (!in) {
        *problem = path + ": cannot be read";
        return false;
    }
    *out = NeighborhoodSource();
    std::set<std::string> seen;
    std::string line;
    for (u32 number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        const size_t tab = line.find('\t');
        if (tab == 0 || tab == std::string::npos) {
            *problem = where + "not \"key<tab>value\"";
            return false;
        }
        const std::string key = line.substr(0, tab);
        const std::string value = line.substr(tab + 1);
        if (key != "person" && !seen.insert(key).second) {
            *problem = where + "\"" + key + "\" given twice";
            return false;
        }
        long long n = 0;
        bool good = true;
        if (key == "neighbourhood") {
            good = PrintableAscii(value) && value.size() < size_t(Neighborhood::kNameCapacity);
            out->name = value;
        } else if (key == "family") {
            good = PrintableAscii(value) && value.size() <= size_t(FamilyInfo::kNameCapacity);
            out->familyName = value;
        } else if (key == "number") {
            // Family 0 is the default family the game makes itself.
            good = ParseNumber(value, 10, 1, kFamilyNumberMax, &n);
            out->familyNumber = s32(n);
        } else if (key == "lot") {
            good = ParseNumber(value, 10, 1, kLotCount, &n);
            out->lot = s32(n);
        } else if (key == "money") {
            good = ParseNumber(value, 10, 0, kFamilyMoneyCap, &n);
            out->money = s32(n);
        } else if (key == "person") {
            const size_t gap = value.find('\t');
            NeighborhoodSource::Person person;
            good = gap != std::string::npos && ParseNumber(value.substr(0, gap), 16, 1, 0xFFFFFFFFll, &n);
            person.personId = u32(n);
            person.name = good ? value.substr(gap + 1) : "";
            good = good && PrintableAscii(person.name) && person.name.size() < size_t(Neighbor::kNameCapacity);
            for (const NeighborhoodSource::Person& other : out->people)
                good = good && other.personId != person.personId;
            out->people.push_back(person);
        } else {
            *problem = where + "unknown key \"" + key + "\"";
            return false;
        }
        if (!good) {
            *problem = where + "the value of \"" + key + "\" is malformed or out of range";
            return false;
        }
    }
    for (const char* key : {"neighbourhood", "family", "number", "lot", "money"})
        if (!seen.count(key)) {
            *problem = path + ": \"" + key + "\" is missing";
            return false;
        }
    if (out->people.empty()) {
        *problem = path + ": the family has no \"person\"";
        return false;
    }
    return true;
}

Bytes DefaultNeighborhood(const std::string& sources, std::string* problem)
{
    NeighborhoodSource source;
    if (!ReadNeighborhoodSource(sources, &source, problem))
        return {};

    // The records, as the game keeps them: neighbour ids count from 1 in the family's order.
    Neighborhood neighborhood;
    const std::u16string townName = Wide(source.name);
    neighborhood.SetName(townName.c_str());
    Family* family = new Family();
    family->SetNumber(source.familyNumber);
    family->SetCreationOrder(1);
    family->SetNameString(RefWString(Wide(source.familyName).c_str()));
    family->SetLot(source.lot);
    family->SetMoney(source.money);
    // Moved onto its lot and not set up yet: the house holds no person objects, so the game makes the
    // members' persons as it loads the house for the family.
    family->SetFlags(Family::kFlagMovedIn);
    s16 id = 0;
    for (const NeighborhoodSource::Person& person : source.people) {
        Neighbor* neighbor = new Neighbor();
        neighbor->SetId(++id);
        neighbor->SetPersonId(person.personId);
        neighbor->SetName(person.name.c_str());
        // The person data is stored only under a data version; of it the sample sets the family.
        neighbor->SetDataVersion(Neighbor::kDataVersion);
        neighbor->SetPersonData(Neighbor::kFieldFamily, s16(source.familyNumber));
        neighborhood.SetNeighborSlot(id, neighbor);
        family->AddMember(person.personId);
    }
    neighborhood.AppendFamily(family);

    // The neighbourhood's writer fills the file object's part-1 lists ('NGBH', 'NBRS', 'FAMI').
    NghResFile file;
    if (neighborhood.Save(file, kNeighborhoodSaveVersion) != 0) {
        *problem = "the neighbourhood's writer refused the records";
        return {};
    }
    std::vector<nghtest::Chunk> part1;
    for (u32 type : {kNeighborhoodTypeId, kNeighborsTypeId, kFamilyTypeId, MakeResType("User")})
        for (const nghtest::Chunk& chunk : ChunksOf(file, type))
            part1.push_back(chunk);

    // Part 0 holds 33 entries by position: the type attributes, then each house's globals and summary.
    // No house has been built yet, so they are empty, as are the sixteen house blocks and the pictures.
    std::vector<nghtest::Chunk> part0{{MakeResType("TATT"), 1, {}}};
    for (u16 house = 1; house <= kNghHouseCount; ++house) {
        part0.push_back({MakeResType("SIMI"), 1, {}});
        part0.push_back({MakeResType("HOUS"), 1, {}});
    }
    nghtest::Image image;
    image.header = Bytes(kNghHeaderEntrySize, 0);
    image.marker = Bytes(kNghMarkerSize, 0);
    image.part0 = nghtest::Block(kNghPart0Block, part0, nghtest::Order::Little);
    image.part1 = nghtest::Block(kNghPart1Block, part1, nghtest::Order::Little);
    for (u32 slot = 1; slot <= kNghThumbnailCount; ++slot)
        image.thumbnails.push_back(nghtest::EmptyThumbnail(nghtest::Order::Little));
    for (u32 house = 1; house <= kNghHouseCount; ++house)
        image.houses.push_back(nghtest::Block(kNghHouseBlock, {}, nghtest::Order::Little));
    if (image.part0.size() > kNghPart0Size || image.part1.size() > kNghPart1Size) {
        *problem = "the neighbourhood does not fit its blocks";
        return {};
    }
    return image.Write();
}

} // namespace sampledisc

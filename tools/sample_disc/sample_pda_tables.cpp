// The sample disc's handheld tables (see sample_pda_tables.h).
#include "sample_pda_tables.h"

#include <algorithm>
#include <set>

#include "registry/stringtables.h"
#include "sample_resources.h"

namespace sampledisc {

namespace {

// Base 16 takes the digits with or without a leading 0x, and the upper limit keeps the later casts
// to u32 lossless.
bool Hex(const std::string& text, long long* out) { return ParseWhole(text, 16, 0, 0xFFFFFFFFll, out); }

} // namespace

// Each line is checked in full before its record is appended, and the first bad line ends the
// read. Records accepted before it stay in `out`. The sets live for the whole file, so a repeat is
// found however far apart the two lines are.
bool ReadPdaTables(const std::string& sources, PdaTablesSource* out, std::string* problem)
{
    std::set<long long>   messages;
    std::set<std::string> legends;
    std::set<u32>         people;
    std::set<u32>         pictures;
    const bool read = ReadSourceFields(sources + "/pda_tables.txt", problem, [&](const std::vector<std::string>& f,
                                                                                  const std::string& where) {
        const std::string kind = f.empty() ? std::string() : f[0];
        if (kind == "message") {
            long long id = 0, portrait = 0, type = 0, second = 0, first = 0;
            // Base 0 lets the id be decimal or 0x hexadecimal, and a leading 0 makes it octal:
            // "010" is message 8. The field count is tested first because the tests after it index
            // up to f[7].
            if (f.size() != 8 || !ParseWhole(f[1], 0, 1, 255, &id) || !Hex(f[4], &portrait) || !Hex(f[5], &type)
                || !Hex(f[6], &second) || !Hex(f[7], &first)) {
                *problem = where + "a message is \"message<tab>ID<tab>LIST TEXT<tab>MESSAGE TEXT<tab>0xPORTRAIT<tab>"
                                   "0xSENDER TYPE<tab>0xSECOND<tab>0xFIRST\", ID 1 to 255";
                return false;
            }
            // The parsed number is compared, not its spelling, so "16" and "0x10" count as the
            // same message.
            if (!messages.insert(id).second) {
                *problem = where + "the message " + f[1] + " is given twice";
                return false;
            }
            out->messages.push_back({s32(id), f[2], f[3], u32(portrait), u32(type), u32(second), u32(first)});
            return true;
        }
        if (kind == "legend") {
            // ReadSourceFields drops trailing tabs, so a legend whose last text is empty arrives
            // one field short and is refused here.
            if (f.size() != 2 + StringTables::kGoalsLegendTexts
                || std::find(std::begin(StringTables::kDistrictKeys), std::end(StringTables::kDistrictKeys), f[1])
                       == std::end(StringTables::kDistrictKeys)) {
                *problem = where + "a legend is \"legend<tab>dist0..dist11\" and fourteen texts";
                return false;
            }
            if (!legends.insert(f[1]).second) {
                *problem = where + "the legend " + f[1] + " is given twice";
                return false;
            }
            PdaLegendSource legend;
            legend.key = f[1];
            // The count check above bounds this copy, so the array in PdaLegendSource must hold at
            // least kGoalsLegendTexts texts.
            std::copy(f.begin() + 2, f.end(), legend.texts.begin());
            out->legends.push_back(legend);
            return true;
        }
        if (kind == "relationship") {
            long long id = 0, icon = 0, picture = 0;
            if (f.size() != 7 || !Hex(f[1], &id) || id == 0 || !Hex(f[2], &icon) || !Hex(f[3], &picture)) {
                *problem = where + "a relationship is \"relationship<tab>0xID<tab>0xICON<tab>0xPICTURE<tab>"
                                   "DESCRIPTION<tab>NAME<tab>SECOND NAME\", the id not 0";
                return false;
            }
            if (!people.insert(u32(id)).second) {
                *problem = where + "the person " + f[1] + " is given twice";
                return false;
            }
            out->relationships.push_back({u32(id), u32(icon), u32(picture), f[4], f[5], f[6]});
            return true;
        }
        if (kind == "picture")
            return ReadPictureLine(f, where, &pictures, &out->pictures, problem);
        *problem = where + "not a message, legend, relationship or picture line";
        return false;
    });
    // UIText writes the legends as keyed records in this order, and its keys must ascend as
    // strings: "dist10" comes before "dist2".
    if (read)
        std::sort(out->legends.begin(), out->legends.end(),
                  [](const PdaLegendSource& a, const PdaLegendSource& b) { return a.key < b.key; });
    return read;
}

} // namespace sampledisc

// The sample disc's resources (see sample_resources.h).
#include "sample_resources.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "anim/e_animnodedata.h"
#include "animcurve_builders.h"
#include "base/e_endian.h"
#include "buildbuy/catalogrecords.h"
#include "camera/lotcamera.h"
#include "description/kinparts.h"
#include "kin/kinmarker.h"
#include "effects/e_rparticle.h"
#include "font/e_fontdata.h"
#include "font/e_rfont.h"
#include "io/e_resourceheader.h"
#include "io/e_storable.h"
#include "material/e_rshader.h"
#include "material_builders.h"
#include "model/e_rmodel.h"
#include "model_builders.h"
#include "modes/ingamemode.h"
#include "quickdata_builders.h"
#include "registry/gameregistry.h"
#include "registry/stringtables.h"
#include "resource/e_resource.h"
#include "sample_animations.h"
#include "sample_body.h"
#include "sample_cak_stage.h"
#include "sample_costumes.h"
#include "sample_kin.h"
#include "sample_bodyparts.h"
#include "sample_camera.h"
#include "sample_careers.h"
#include "sample_font.h"
#include "sample_catalog.h"
#include "sample_cooking.h"
#include "sample_hud.h"
#include "sample_pda.h"
#include "sample_pda_tables.h"
#include "pda/shell/pdatarget.h"
#include "sample_loading.h"
#include "sample_weather.h"
#include "sample_lot.h"
#include "sample_object_models.h"
#include "sample_cursor_models.h"
#include "sample_object_shapes.h"
#include "sample_objects.h"
#include "sample_ambience.h"
#include "sample_openings.h"
#include "sample_sound_events.h"
#include "sample_sounds.h"
#include "sample_people.h"
#include "sample_wants.h"
#include "ui/cak/cakselection.h"
#include "scene/e_level.h"

namespace sampledisc {

using streamtest::BE;

namespace {

BE& F32(BE& out, f32 value) { return mattest::F32(out, value); }

} // namespace

Bytes Stored(u32 signature, u32 version, const Bytes& payload)
{
    EResourceHeader header;
    header.mVersion = version;
    header.mSignature = signature;
    header.mVariant = EResourceHeader::kNoVariant;
    header.mPayloadSize = u32(payload.size());
    streamtest::ByteStream stream;
    header.Write(stream);
    Bytes bytes = stream.Data();
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

bool ParseWhole(const std::string& text, int base, long long low, long long high, long long* out)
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

bool ParseReal(const std::string& text, f32 low, f32 high, f32* out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const f32 value = std::strtof(text.c_str(), &end);
    if (*end != '\0' || !(value >= low && value <= high))
        return false;
    *out = value;
    return true;
}

bool ParseReals(const std::string& text, size_t count, f32 low, f32 high, f32* out)
{
    std::stringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
        if (!ParseReal(words[i], low, high, &out[i]))
            return false;
    return true;
}

bool ReadSourceFields(const std::string& path, std::string* problem, const SourceLine& line)
{
    std::ifstream in(path);
    if (!in) {
        *problem = path + ": cannot be read";
        return false;
    }
    std::string text;
    for (u32 number = 1; std::getline(in, text); ++number) {
        if (const size_t hash = text.find('#'); hash != std::string::npos)
            text.erase(hash);
        while (!text.empty() && (text.back() == '\t' || text.back() == ' '))
            text.pop_back();
        if (text.empty())
            continue;
        std::vector<std::string> fields;
        std::stringstream split(text);
        for (std::string field; std::getline(split, field, '\t');)
            fields.push_back(field);
        if (!line(fields, path + ":" + std::to_string(number) + ": "))
            return false;
    }
    return true;
}

namespace {

// The bits a time field needs for the longest gap between two neighbouring keys (a field holds gap - 1).
template <typename Key>
u32 TimeWidth(const std::vector<Key>& keys)
{
    u32 longest = 0;
    for (size_t k = 1; k < keys.size(); ++k)
        longest = std::max(longest, keys[k].frame - keys[k - 1].frame - 1);
    u32 width = 1;
    while (width < 32 && (longest >> width) != 0)
        ++width;
    return width;
}

// Whether a curve's keys can be written: at least two, the first at frame 0 and the frames rising, with a
// component width the decoders take (2 to 31 bits).
template <typename Curve>
bool Writable(const Curve& curve)
{
    const auto& keys = curve.keys;
    if (keys.size() < 2 || keys[0].frame != 0 || curve.components < 2 || curve.components > 31)
        return false;
    for (size_t k = 1; k < keys.size(); ++k)
        if (keys[k].frame <= keys[k - 1].frame)
            return false;
    return true;
}

// Appends the curve of `curve` to `bits` as the vector decoder reads it; the curve's bit offset, or 0 when its
// keys are not in ascending frames from 0, fewer than two, or the bits cannot grow.
u32 AppendVectorCurve(EBitArray& bits, const AnimationSpec::VectorCurve& curve)
{
    if (!Writable(curve))
        return 0;
    const auto& keys = curve.keys;
    const curvebuild::Format format{TimeWidth(keys), 0, curve.components};
    curvebuild::Axis axes[3];
    for (int a = 0; a < 3; ++a) {
        f32 low = keys[0].value[a], high = keys[0].value[a];
        for (const auto& key : keys) {
            low = std::min(low, key.value[a]);
            high = std::max(high, key.value[a]);
        }
        axes[a] = {high - low, low};
    }
    std::vector<curvebuild::RawVecKey> raw;
    for (const auto& key : keys) {
        curvebuild::RawVecKey r{s32(key.frame), {}, 0};
        for (int a = 0; a < 3; ++a)   // an axis of one value keeps raw 0: its offset is the value
            r.raw[a] = axes[a].range > 0.0f
                           ? EBitReader::QuantizeUnsigned(curve.components, (key.value[a] - axes[a].offset) / axes[a].range)
                           : 0u;
        raw.push_back(r);
    }
    const u32 offset = curvebuild::AppendRawVecCurve(bits, format, axes, raw);
    return offset == curvebuild::kNoCurve ? 0 : offset;
}

// Appends the rotation curve of `curve` to `bits` as the rotation decoder reads it; its bit offset, or 0 as for
// a vector curve. Each key is written on the side of the one before it (q and -q are the same rotation), so
// that the decoder's blend between them takes the shorter way.
u32 AppendRotationCurve(EBitArray& bits, const AnimationSpec::RotationCurve& curve)
{
    if (!Writable(curve))
        return 0;
    const auto& keys = curve.keys;
    std::vector<curvebuild::QuatKey> stored;
    for (const auto& key : keys) {
        EQuaternion q;
        EQuaternion::Normalize(q, key.value);
        if (!stored.empty()) {
            const EQuaternion& p = stored.back().q;
            if (p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w < 0.0f)
                EQuaternion::Scale(q, q, -1.0f);
        }
        stored.push_back({s32(key.frame), q, 0});
    }
    const curvebuild::Format format{TimeWidth(keys), 0, curve.components};
    const u32 offset = curvebuild::AppendQuatCurve(bits, format, stored);
    return offset == curvebuild::kNoCurve ? 0 : offset;
}

} // namespace

Bytes AnimationFile(const AnimationSpec& spec)
{
    constexpr u32 kAnimVersion = 18;
    std::vector<AnimationSpec::Track> tracks = spec.tracks;
    EBitArray bits;
    // A channel word of 0 means "absent", so no curve may start at bit 0: the first bit is left unused.
    if ((!spec.curves.empty() || !spec.rotations.empty()) && !bits.AppendBits(0, 1))
        return {};
    for (const AnimationSpec::VectorCurve& curve : spec.curves) {
        const u32 offset = AppendVectorCurve(bits, curve);
        if (offset == 0 || curve.channel >= EAnimNodeDataPos::kChannelCount)
            return {};
        if (tracks.size() <= curve.bone)
            tracks.resize(curve.bone + 1, AnimationSpec::Track{});
        tracks[curve.bone][curve.channel] = 0u - offset;    // a curve's word: its bit position negated
    }
    for (const AnimationSpec::RotationCurve& curve : spec.rotations) {
        const u32 offset = AppendRotationCurve(bits, curve);
        if (offset == 0)
            return {};
        if (tracks.size() <= curve.bone)
            tracks.resize(curve.bone + 1, AnimationSpec::Track{});
        tracks[curve.bone][EAnimNodeDataPos::kRotation] = 0u - offset;
    }

    BE out;
    out.u32v(spec.frames);
    for (int i = 0; i < 6; ++i)
        F32(out, 0.0f);                         // the two vectors
    out.u32v(u32(tracks.size()));
    for (const AnimationSpec::Track& track : tracks)
        for (u32 word : track)
            out.u32v(word);
    out.u32v(0);                                // word C
    out.u32v(u32(spec.constants.size()));
    for (f32 value : spec.constants)
        F32(out, value);
    // The curve bits: their count, then the words; the bits past the count in the last word are written as 0.
    out.u32v(bits.Size());
    for (u32 w = 0; w < bits.WordCount(); ++w) {
        const u32 used = bits.Size() - 32 * w;
        out.u32v(used >= 32 ? bits.Words()[w] : bits.Words()[w] & ((1u << used) - 1u));
    }
    F32(out, spec.framesPerSecond);
    F32(out, spec.startWeight);
    out.u32v(spec.playbackFlags).u8v(0);        // playback flags, blend kind
    for (int i = 0; i < 4; ++i)
        F32(out, 0.0f);
    out.u8v(0).u8v(spec.endMode);               // carried, end mode
    out.u32v(u32(spec.markers.size()));         // markers: time, word, NUL-terminated name
    for (const AnimationSpec::Marker& marker : spec.markers)
        out.u32v(marker.timeMs).u32v(marker.word).text(marker.name.c_str(), true);
    out.u32v(0);                                // events
    return Stored(ESignature("ANIM"), kAnimVersion, out.bytes);
}

Bytes SkeletonFile(const std::vector<std::string>& rootBones)
{
    constexpr u32 kCharacterVersion = 9;
    constexpr u32 kNoParent = 0xFFFFFFFFu;
    const f32 identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    BE out;
    out.u32v(u32(rootBones.size()));
    for (const std::string& name : rootBones) {
        out.u32v(kNoParent).u32v(0);            // no children
        for (f32 v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
            F32(out, v);                        // rest position, quaternion (x, y, z, w)
        out.u8v(0);                             // turns as well as moves
        for (int matrix = 0; matrix < 2; ++matrix)
            for (f32 v : identity)
                F32(out, v);
        out.text(name.c_str());
    }
    for (int i = 0; i < 3; ++i)
        F32(out, 0.0f);                         // vector C
    out.u32v(0).u32v(0);                        // words D and E
    return Stored(ESignature("CHRC"), kCharacterVersion, out.bytes);
}

namespace {

constexpr u32 kHeaderBytes = 24;
constexpr u32 kElementBytes = 20;

} // namespace

quicktest::Area KeyedImage(const std::vector<KeyedElement>& elements, std::vector<u32>* records)
{
    quicktest::Area image;
    image.bytes.assign(kHeaderBytes + kElementBytes * elements.size(), 0);
    quicktest::WriteBE32(image.bytes, 8, u32(elements.size()));
    records->clear();
    for (u32 e = 0; e < elements.size(); ++e) {
        const KeyedElement& element = elements[e];
        const u32 entry = kHeaderBytes + kElementBytes * e;
        const bool keyed = !element.keys.empty();
        const u32 count = keyed ? u32(element.keys.size()) : element.unkeyed;
        image.Pointer(entry, image.AppendText(element.name));
        const u32 at = image.Append(Bytes(size_t(element.recordBytes) * count, 0));
        records->push_back(at);
        image.Pointer(entry + 4, at);
        if (keyed) {
            const u32 keys = image.Append(Bytes(4 * size_t(count), 0));
            for (u32 i = 0; i < count; ++i)
                image.Pointer(keys + 4 * i, image.AppendText(element.keys[i]));
            image.Pointer(entry + 8, keys);
        }
        quicktest::WriteBE32(image.bytes, entry + 12, count);
        quicktest::WriteBE32(image.bytes, entry + 16, element.recordBytes);
    }
    return image;
}

Bytes KeyedWordsQuickData(const char* element, const std::vector<std::pair<std::string, u32>>& records)
{
    KeyedElement keyed{element, 4, {}};
    for (const auto& record : records)
        keyed.keys.push_back(record.first);
    std::vector<u32> at;
    quicktest::Area image = KeyedImage({keyed}, &at);
    for (u32 i = 0; i < records.size(); ++i)
        quicktest::WriteBE32(image.bytes, at[0] + 4 * i, records[i].second);
    return quicktest::Resource(image);
}

Bytes EmptyLevel()
{
    ERLevel level;
    EMemoryStream file;
    if (!level.WriteLevelFile(file))
        return {};
    Bytes bytes(file.GetSize());
    for (u32 i = 0; i < file.GetSize(); ++i)
        bytes[i] = file.ByteAt(i);
    return bytes;
}

// One stage without a texture (texture id 0), so that a draw with it unbinds the texture the draw before it
// used (a pass of no stages leaves it bound: the start screen's title, drawn after the textured backdrop,
// showed the backdrop's colour).
Bytes WhiteShader()
{
    mattest::RecordSpec spec;
    spec.TextureCount = 1;
    spec.Stages[0].Texture = 0;
    return mattest::ShaderFile(mattest::Record(spec));
}

namespace {

// A model with no points, records or bones.
Bytes EmptyModel()
{
    return modeltest::ModelFile(modeltest::Payload(modeltest::ModelSpec()));
}

// An effect of the "emitters" set that shows nothing: an identity matrix and no model, shader or particles,
// written as the engine's reader takes it (header "PART" version 14, the 1420-byte record, big-endian).
Bytes QuietEffect()
{
    Bytes record(RParticle::kRecordSize, 0);
    for (u32 i = 0; i < 4; ++i)
        EBE::WriteF32(record.data() + 20 * i, 1.0f);   // the diagonal of the record's matrix
    return Stored(ESignature("PART"), 14, record);
}

// An animation that holds still for a second: no bone tracks, curves, markers or events.
Bytes StillAnimation()
{
    AnimationSpec spec;
    spec.frames = 30;
    spec.framesPerSecond = 30.0f;
    return AnimationFile(spec);
}

// A sound event with no script: asked for, it plays nothing.
Bytes SilentSoundEvent()
{
    constexpr u32 kSoundEventVersion = 1;
    return Stored(ESignature("SEVT"), kSoundEventVersion, BE().u8v(9).u8v(0).bytes);
}


} // namespace

// A data set of stored resources, each with its own header, under its set's name and id: 64 skipped bytes,
// the count, then the entries (set name in 32 bytes, id, size, nothing skipped, the resource).
Bytes Dataset(const std::vector<const Resource*>& members)
{
    constexpr u32 kDatasetVersion = 10;
    constexpr size_t kSetNameBytes = 32;
    BE out;
    out.raw(Bytes(64, 0)).u32v(u32(members.size()));
    for (const Resource* member : members) {
        Bytes name(kSetNameBytes, 0);
        std::copy_n(member->set, std::min(kSetNameBytes, std::strlen(member->set)), name.begin());
        out.raw(name).u32v(member->id).u32v(u32(member->bytes.size())).u32v(0).raw(member->bytes);
    }
    return Stored(ESignature("DTST"), kDatasetVersion, out.bytes);
}

Bytes EmptyDataset() { return Dataset({}); }

namespace {

// A character skeleton without bones (the sample models have none either).
Bytes BonelessCharacter() { return SkeletonFile({}); }

// The lines "key<tab>text" of a strings file, by key; false (with the reason) when it cannot be read or a
// line is not of that form.
bool ReadStrings(const std::string& path, std::map<std::string, std::string>* strings, std::string* problem)
{
    std::ifstream in(path);
    if (!in) {
        *problem = path + ": cannot be read";
        return false;
    }
    std::string line;
    for (u32 number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t tab = line.find('\t');
        if (tab == 0 || tab == std::string::npos || !strings->emplace(line.substr(0, tab), line.substr(tab + 1)).second) {
            *problem = path + ":" + std::to_string(number) + ": not \"key<tab>text\" with a new key";
            return false;
        }
    }
    return true;
}

// The credit blocks of credits.txt as the UI strings "creditsblock0" .. "creditsblock9" in `strings`: a line
// "block N" starts block N, its lines follow, joined by line feeds (the last one's too). False with the reason
// for a malformed block line, a block given twice or a key the strings already have.
bool ReadCreditBlocks(const std::string& path, std::map<std::string, std::string>* strings, std::string* problem)
{
    std::ifstream in(path);
    if (!in) {
        *problem = path + ": cannot be read";
        return false;
    }
    std::map<std::string, std::string> blocks;
    std::string line, key;
    for (u32 number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line[0] == '#')
            continue;
        if (line.rfind("block ", 0) == 0) {
            const std::string digit = line.substr(6);
            key = "creditsblock" + digit;
            if (digit.size() != 1 || digit[0] < '0' || digit[0] > '9' || !blocks.emplace(key, "").second) {
                *problem = path + ":" + std::to_string(number) + ": not \"block N\" with a new digit N";
                return false;
            }
            continue;
        }
        if (key.empty()) {
            *problem = path + ":" + std::to_string(number) + ": text before the first \"block\" line";
            return false;
        }
        blocks[key] += line + "\n";
    }
    for (const auto& [name, text] : blocks)
        if (!strings->emplace(name, text).second) {
            *problem = path + ": " + name + " is in ui_strings.txt too";
            return false;
        }
    return true;
}

// UTF-8 text as big-endian UTF-16 units with a terminating 0 (characters beyond the first plane as '?').
Bytes Utf16(const std::string& text)
{
    BE out;
    for (size_t i = 0; i < text.size();) {
        const u8 lead = u8(text[i]);
        const u32 extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        u32 code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (u32 k = 1; k <= extra && i + k < text.size(); ++k)
            code = code << 6 | (u8(text[i + k]) & 0x3F);
        i += extra + 1;
        out.u16v(u16(code > 0xFFFF ? '?' : code));
    }
    return out.u16v(0).bytes;
}

// The UI text quick data, its elements in ascending order of name: "GoalsLegend" (one 56-byte record of
// fourteen texts a district key), "HUDStrings", "MemCardStrings", "NewUIStrings" and "PDAStrings", one 4-byte
// record a key (keys in ascending order), each naming a string representation whose first word names the
// text, "HouseData" (one 44-byte row a house, keyed by the house's level name, in ascending order),
// "MessagesTable" (one 20-byte record a message, no keys), "RelationshipTable" (one 24-byte record a person,
// no keys: id, small picture, large picture, description, name, second name), "RepTitleTable" (one 28-byte
// row a title, ascending thresholds, no keys) and "WantCategory" (one 8-byte row a category: its id and the
// address of its counted list of 12-byte {sub-id, text, 0} entries).
Bytes UIText(const std::map<std::string, std::string>& strings, const std::map<std::string, std::string>& hud,
             const std::map<std::string, std::string>& memCard, const std::map<std::string, std::string>& pda,
             std::vector<HouseDataRow> houses, const std::vector<RepTitleSource>& titles,
             const PdaTablesSource& pdaTables, const std::vector<WantNameSource>& wantNames)
{
    constexpr u32 kHouseRowBytes = 4 * StringTables::kHouseDataWords;
    constexpr u32 kLegendBytes = 4 * StringTables::kGoalsLegendTexts;
    std::sort(houses.begin(), houses.end(),
              [](const HouseDataRow& a, const HouseDataRow& b) { return a.key < b.key; });
    KeyedElement houseData{"HouseData", kHouseRowBytes, {}};
    for (const HouseDataRow& house : houses)
        houseData.keys.push_back(house.key);
    KeyedElement texts{"NewUIStrings", 4, {}};
    for (const auto& entry : strings)
        texts.keys.push_back(entry.first);
    KeyedElement hudTexts{"HUDStrings", 4, {}};
    for (const auto& entry : hud)
        hudTexts.keys.push_back(entry.first);
    KeyedElement memCardTexts{"MemCardStrings", 4, {}};
    for (const auto& entry : memCard)
        memCardTexts.keys.push_back(entry.first);
    KeyedElement pdaTexts{"PDAStrings", 4, {}};
    for (const auto& entry : pda)
        pdaTexts.keys.push_back(entry.first);
    KeyedElement legends{"GoalsLegend", kLegendBytes, {}};
    for (const PdaLegendSource& legend : pdaTables.legends)
        legends.keys.push_back(legend.key);
    KeyedElement messages{"MessagesTable", StringTables::kMessageBytes, {}, u32(pdaTables.messages.size())};
    KeyedElement people{"RelationshipTable", StringTables::kRelationshipBytes, {},
                        u32(pdaTables.relationships.size())};
    KeyedElement repTitles{"RepTitleTable", StringTables::kRepTitleBytes, {}, u32(titles.size())};
    std::vector<u32> categories;   // in the order of their first entry
    for (const WantNameSource& name : wantNames)
        if (std::find(categories.begin(), categories.end(), name.category) == categories.end())
            categories.push_back(name.category);
    KeyedElement wantCategories{"WantCategory", StringTables::kWantCategoryBytes, {}, u32(categories.size())};
    std::vector<u32> records;
    enum : u32 { kLegends, kHud, kHouses, kMemCard, kMessages, kTexts, kPda, kPeople, kTitles, kWants };
    quicktest::Area image = KeyedImage({legends, hudTexts, houseData, memCardTexts, messages, texts, pdaTexts, people,
                                        repTitles, wantCategories},
                                       &records);
    // A text word names a string representation whose first word names the UTF-16 text.
    auto text = [&image](u32 word, const std::string& value) {
        const u32 units = image.Append(Utf16(value));
        const u32 representation = image.Append(Bytes(4, 0));
        image.Pointer(representation, units);
        image.Pointer(word, representation);
    };
    for (u32 i = 0; i < houses.size(); ++i) {
        const u32 row = records[kHouses] + kHouseRowBytes * i;
        quicktest::WriteBE32(image.bytes, row + 4 * StringTables::kHouseLevelId, houses[i].levelId);
        quicktest::WriteBE32(image.bytes, row + 4 * StringTables::kHouseValue, houses[i].value);
        if (!houses[i].name.empty())
            text(row + 4 * StringTables::kHouseText, houses[i].name);
        if (!houses[i].second.empty())
            text(row + 4 * StringTables::kHouseSecondText, houses[i].second);
    }
    for (u32 c = 0; c < categories.size(); ++c) {
        const u32 row = records[kWants] + StringTables::kWantCategoryBytes * c;
        std::vector<const WantNameSource*> entries;
        for (const WantNameSource& name : wantNames)
            if (name.category == categories[c])
                entries.push_back(&name);
        // The list's count stands in the word before its first entry.
        const u32 list = image.Append(Bytes(4 + StringTables::kWantEntryBytes * entries.size(), 0));
        quicktest::WriteBE32(image.bytes, list, u32(entries.size()));
        quicktest::WriteBE32(image.bytes, row, categories[c]);
        image.Pointer(row + 4, list + 4);
        for (u32 e = 0; e < entries.size(); ++e) {
            const u32 entry = list + 4 + StringTables::kWantEntryBytes * e;
            quicktest::WriteBE32(image.bytes, entry, entries[e]->subId);
            text(entry + 4, entries[e]->text);
        }
    }
    for (u32 i = 0; i < titles.size(); ++i) {
        const u32 row = records[kTitles] + StringTables::kRepTitleBytes * i;
        const RepTitleSource& title = titles[i];
        quicktest::WriteBE32(image.bytes, row, title.threshold);
        text(row + 4, title.level);
        text(row + 8, title.title);
        quicktest::WriteBE32(image.bytes, row + 12, title.thresholdA);
        text(row + 16, title.titleA);
        quicktest::WriteBE32(image.bytes, row + 20, title.thresholdC);
        text(row + 24, title.titleC);
    }
    for (u32 i = 0; i < pdaTables.legends.size(); ++i)
        for (u32 field = 0; field < StringTables::kGoalsLegendTexts; ++field)
            text(records[kLegends] + kLegendBytes * i + 4 * field, pdaTables.legends[i].texts[field]);
    for (u32 i = 0; i < pdaTables.messages.size(); ++i) {
        const u32 row = records[kMessages] + StringTables::kMessageBytes * i;
        const PdaMessageSource& message = pdaTables.messages[i];
        text(row + 0, message.listText);
        text(row + 4, message.messageText);
        quicktest::WriteBE32(image.bytes, row + 8, message.portrait);
        if (message.senderType != 0) {
            // The sender record {type id, second portrait id, first portrait id} lies after the tables.
            const u32 sender = image.Append(Bytes(12, 0));
            quicktest::WriteBE32(image.bytes, sender + 0, message.senderType);
            quicktest::WriteBE32(image.bytes, sender + 4, message.senderSecond);
            quicktest::WriteBE32(image.bytes, sender + 8, message.senderFirst);
            image.Pointer(row + 12, sender);
        }
        image.bytes[row + StringTables::kMessageIdOffset] = u8(u32(message.id) >> 8);
        image.bytes[row + StringTables::kMessageIdOffset + 1] = u8(message.id);
    }
    for (u32 i = 0; i < pdaTables.relationships.size(); ++i) {
        const u32 row = records[kPeople] + StringTables::kRelationshipBytes * i;
        const PdaRelationshipSource& person = pdaTables.relationships[i];
        quicktest::WriteBE32(image.bytes, row + 0, person.id);
        quicktest::WriteBE32(image.bytes, row + 4, person.icon);
        quicktest::WriteBE32(image.bytes, row + 8, person.picture);
        text(row + 12, person.description);
        text(row + 4 * StringTables::kRelationshipName, person.name);
        text(row + 4 * StringTables::kRelationshipSecondName, person.secondName);
    }
    auto writeTexts = [&text](const std::map<std::string, std::string>& table, u32 records) {
        u32 i = 0;
        for (const auto& entry : table)
            text(records + 4 * i++, entry.second);
    };
    writeTexts(hud, records[kHud]);
    writeTexts(memCard, records[kMemCard]);
    writeTexts(strings, records[kTexts]);
    writeTexts(pda, records[kPda]);
    return quicktest::Resource(image);
}

} // namespace

u32 EmptyCellTextureId() { return EResourceNameToId("cak_empty_cell"); }

const std::vector<u32>& CatalogueTileShaderIds()
{
    static const std::vector<u32> ids = {CAKSelectionTarget::kDefaultTileShader,
                                         0x3A04928A, 0xD1BEBE7A, 0xC6B8501B, 0xB26FCE00, 0x84750F8B, 0x6BA88A93,
                                         0x396B2854, 0xFD23AD57, 0x91A0D8B5, 0x2EB2EC2F, 0x46019052, 0x0510CB1F,
                                         0xAB9CC345, 0xAA53DC27, 0xB4D908D3};
    return ids;
}

std::vector<Resource> Resources(const std::string& sources, std::string* problem)
{
    std::map<std::string, std::string> strings, hudStrings, memCardStrings, pdaStrings;
    if (!ReadStrings(sources + "/ui_strings.txt", &strings, problem) ||
        !ReadCreditBlocks(sources + "/credits.txt", &strings, problem) ||
        !ReadStrings(sources + "/hud_strings.txt", &hudStrings, problem) ||
        !ReadStrings(sources + "/memcard_strings.txt", &memCardStrings, problem) ||
        !ReadStrings(sources + "/pda_strings.txt", &pdaStrings, problem))
        return {};
    NeighborhoodSource neighborhood;
    if (!ReadNeighborhoodSource(sources, &neighborhood, problem))
        return {};
    std::vector<TreeSetSource> treeSets;
    if (!ReadTreeSources(sources, &treeSets, problem))
        return {};
    for (TreeSetSource& set : MemberTreeSets(neighborhood))   // the members' starting motives
        treeSets.push_back(std::move(set));
    std::vector<ObjectSource> objects;
    if (!ReadObjectSources(sources, &objects, problem) || !ReadObjectShapes(sources, &objects, problem) ||
        !ReadObjectCatalogue(sources, &objects, problem))
        return {};
    std::vector<CameraShot> shots;
    if (!ReadCameraShots(sources, &shots, problem))
        return {};
    LotSource lot;
    if (!ReadLotSource(sources, &lot, problem))
        return {};
    HouseSource house;
    std::vector<OpeningObject> openings;
    if (!ReadHouseSource(sources, &house, problem) ||
        !ReadOpeningObjects(sources, house, lot, objects, &openings, problem))
        return {};
    std::vector<SoundSource> sounds;
    if (!ReadSoundSources(sources, &sounds, problem))
        return {};
    std::vector<SoundSource> music;
    if (!ReadSoundSources(sources, &music, problem, "music.txt"))
        return {};
    std::vector<Resource> all;
    auto add = [&](const char* set, u32 id, Bytes bytes, const char* what) {
        all.push_back({set, id, std::move(bytes), what});
    };
    LoadingScreenSource loading;
    if (!ReadLoadingScreenSource(sources, &loading, problem))
        return {};
    add("shaders", 0x7F5ABC2D, BackdropShader(BackdropTextureId()),
        "shader package (start-screen and loading-screen backdrop, loading_screen.txt)");
    add("textures", BackdropTextureId(), BackdropTexture(loading), "the backdrop's gradient (loading_screen.txt)");
    add("shaders", 0x41A71754, WhiteShader(), "localised shader package (title), English");
    add("shaders", 0x1A18CA65, WhiteShader(), "default shader, also the face camera's face shader");
    add("shaders", 0x1239C594, WhiteShader(), "the face camera's box shader (its busy box), held from game start");
    // The genetics screen's picture shaders (four grandparents, two parents): it sets their textures itself.
    for (u32 id : {0x52C90039u, 0xD8DA95AFu, 0xCBC05183u, 0x41D3C415u, 0x5422D29Fu, 0x28D0D32Fu})
        add("shaders", id, WhiteShader(), "the genetics screen's picture shaders");
    // The catalogue grid: its sixteen cell shaders (it sets each cell's thumbnail itself), the empty cell's
    // shader, whose texture it shows in a cell without an item (a flat dark grey), and the tile shaders it
    // names for each list (plain, one for both genders where a list has one).
    for (u32 id : CAKSelectionTarget::kCellShaderIds)
        add("shaders", id, WhiteShader(), "a catalogue grid cell's shader");
    add("shaders", CAKSelectionTarget::kEmptyCellShader, BackdropShader(EmptyCellTextureId()),
        "the catalogue grid's empty cell (one unlit stage sampling its texture)");
    add("textures", EmptyCellTextureId(), FlatTexture(8, 8, kEmptyCellRgba), "the catalogue grid's empty cell (flat)");
    for (u32 id : CatalogueTileShaderIds())
        add("shaders", id, WhiteShader(), "a catalogue grid list's tile shader");
    add("shaders", 0xA4FC41E7, WhiteShader(), "the registry's start-up shader");
    add("models", 0x6D1F0956, EmptyModel(), "start-up model");
    add("models", 0x6FAC867F, EmptyModel(), "start-up model");
    // The selection marker's appearance models and sparkles (the start-up model above is its first model).
    for (u32 id : {0xCBF05EF5u, 0x0CD5495Du})
        add("models", id, EmptyModel(), "selection marker model");
    add("models", KinMarkerMachine::kAlternateModel, EmptyModel(),
        "a character's alternate marker, the gauge the balloons ask for (empty)");
    for (u32 id : {0x73A1B85Au, 0x83A20A04u, 0xE9111E72u, 0xA1F7FA2Bu, 0x94E96649u})
        add("emitters", id, QuietEffect(), "selection marker sparkles");
    std::vector<WeatherEmitter> weather;
    if (!ReadWeatherSource(sources, &weather, problem))
        return {};
    for (const WeatherEmitter& emitter : weather)
        add("emitters", emitter.id, WeatherEmitterFile(emitter),
            emitter.name == "rain" ? "the rain shower's falling rain (weather.txt)"
                                   : "the rain shower's splashes on the ground (weather.txt)");
    for (u32 id : {0x7AFE5EEEu, 0x3E07F4BFu, 0xCB815F53u, 0x5CCFFDA6u, 0xB5B49290u, 0x330210C3u, 0x3725EC30u,
                   0xC63F9C7Du})
        add("animations", id, StillAnimation(), "start-up animation");
    add("shaders", 0x2A07C8B5, WhiteShader(), "logo widget group shader");
    add("models", 0x695154B9, EmptyModel(), "main-menu scene character model");
    add("animations", 0x05E6001D, StillAnimation(), "main-menu scene character animation");
    add("levels", 0xBAFAC2DB, EmptyLevel(), "main-menu scene level");
    add("datasets", 0xD6870C58, EmptyDataset(), "data set \"introload\"");
    add("datasets", 0x8B08A3D9, EmptyDataset(), "global UI package \"globalui\"");
    add("datasets", 0xAD2205B5, EmptyDataset(), "data set \"startscreen\"");
    add("datasets", 0x9086C32F, EmptyDataset(), "data set \"mainmenu\"");
    add("datasets", 0x5012E600, EmptyDataset(), "main menu's data set waited for before the simulator starts");
    add("datasets", 0x991D6477, EmptyDataset(), "data set \"createakin_dev\"");
    add("datasets", EResourceNameToId("createakin"), EmptyDataset(), "data set \"createakin\" (a new game's create-a-character)");
    FontSource font;
    if (!ReadFontSource(sources, &font, problem))
        return {};
    add("fonts", 0xD4D020EC, UIFontFile(true), "the UI font (font.txt)");
    add("fonts", GameRegistry::kDefaultFontId, UIFontFile(true), "the debug text font, the UI font's copy (font.txt)");
    add("shaders", FontPageShaderId(), FontPageShader(FontPageTextureId()), "the UI font's page shader (font.txt)");
    add("textures", FontPageTextureId(), FontPageTexture(font), "the UI font's page (font.txt)");
    add("fonts", 0x8B08A3D9, UIFontFile(false), "font \"globalui\" (platform notice; its page draws nothing yet)");
    for (u32 id : {0x0064AC15u, 0x374BDCEAu, 0x048AE94Fu, 0xCB2FA7CDu, 0x5D6996BBu, 0x2AAFF358u, 0x212EDD24u,
                   0xAE80F928u, 0xCD34ABDCu, 0x76D81C2Au})
        add("soundevents", id, SilentSoundEvent(), "UI sound event");
    HudTablesSource hudTables;
    if (!ReadHudTables(sources, &hudTables, problem))
        return {};
    // The lot's own row (lot.txt) takes its texts from hud_tables.txt; the other houses have no level here.
    std::vector<HouseDataRow> houses = {LotHouseRow(lot)};
    for (const HudHouseSource& house : hudTables.houses) {
        if (house.key != houses[0].key)
            houses.push_back({house.key, 0, 0, {}, {}});
        HouseDataRow& row = house.key == houses[0].key ? houses[0] : houses.back();
        row.name = house.name;
        row.second = house.second;
        // Free play's household lives in a copy of the house: its lot's row names the copy's level.
        if (neighborhood.freePlayLot != 0 && house.key == HouseLevelName(neighborhood.freePlayLot))
            row.levelId = EResourceNameToId(house.key.c_str());
    }
    PdaTablesSource pdaTables;
    if (!ReadPdaTables(sources, &pdaTables, problem))
        return {};
    add("quickdatas", 0x61621C5C,
        UIText(strings, hudStrings, memCardStrings, pdaStrings, houses, hudTables.titles, pdaTables, hudTables.wantNames),
        "UI text \"lopaui\" (ui_strings.txt, credits.txt, hud_strings.txt, memcard_strings.txt, pda_strings.txt; \"HouseData\" rows, lot.txt and hud_tables.txt; "
        "\"RepTitleTable\" and \"WantCategory\", hud_tables.txt; \"MessagesTable\", \"GoalsLegend\" and \"RelationshipTable\", pda_tables.txt)");
    for (const PdaPictureSource& picture : pdaTables.pictures)
        add("shaders", picture.id, FlatShader(picture.colour), "a picture the handheld binds (pda_tables.txt)");
    for (const HudPictureSource& picture : hudTables.pictures)
        AddFlatPicture(picture.id, picture.colour, "a picture the HUD binds (hud_tables.txt, a one-colour texture)",
                       &all);
    // The build catalogue's floor, wallpaper and fence-style records and their pictures (catalog.txt).
    std::vector<CatalogRecordSource> catalogRecords;
    if (!ReadCatalogSource(sources, &catalogRecords, problem) || !CheckFloorPatterns(catalogRecords, lot, problem))
        return {};
    add("binaries", EResourceNameToId(CatalogRecordTables::kResourceName), CatalogRecordsResource(catalogRecords),
        "build catalogue records \"catalogrecords\" (catalog.txt)");
    for (const CatalogRecordSource& record : catalogRecords)
        add("shaders", CatalogPictureId(record), FlatShader(record.colour), "a build catalogue picture (catalog.txt)");
    std::vector<PdaSkinSource> skins;
    if (!ReadPdaSkins(sources, &skins, problem))
        return {};
    for (const PdaSkinSource& skin : skins)
        for (s32 word = 0; word <= PDATarget::kSkinShaders; ++word) {
            u8 rgba[4] = {0, 0, 0, 255};
            PdaSkinPictureColour(skin.colour, word, rgba);
            const u32 texture = PdaSkinTextureId(skin.skin, word);
            add("textures", texture, FlatTexture(4, 4, rgba), "a picture of a handheld skin (pda_skins.txt, flat)");
            add("shaders", PDATarget::GetSkinTexture(skin.skin, word), BackdropShader(texture),
                "a picture of a handheld skin (one unlit stage sampling its texture)");
        }
    // What the simulator's start-up asks for when the main menu is entered the first time.
    for (Resource& resource : LotTables(lot))   // the build sets and the floors' data set (lot.txt)
        all.push_back(std::move(resource));
    // The cooking tables in the sprite lookup, and their icons.
    CookingSource cooking;
    if (!ReadCookingSource(sources, &cooking, problem))
        return {};
    add("quickdatas", 0xF127005C, CookingQuickData(cooking),
        "sprite lookup \"spritelookup\" (the cooking tables, cooking.txt)");
    for (const HudPictureSource& picture : cooking.pictures)
        AddFlatPicture(picture.id, picture.colour, "a cooking icon (cooking.txt, a one-colour texture)", &all);
    add("datasets", 0xC66383A7, EmptyDataset(), "data set \"ingredients\"");
    add("shaders", 0x241F3597, WhiteShader(), "the registry's shader \"globalshader2\"");
    add("shaders", 0x53180501, WhiteShader(), "the registry's shader \"globalshader3\"");
    // The want and fear database and its icons (wants.txt).
    WantsSource wants;
    if (!ReadWantsSource(sources, &wants, problem))
        return {};
    add("binaries", WantFearDatabase::kResourceId, WantFearDatabaseResource(wants), "want and fear database (wants.txt)");
    for (const HudPictureSource& picture : wants.pictures)
        add("shaders", picture.id, FlatShader(picture.colour), "a want or fear icon or slot picture (wants.txt)");
    // The costume table the registry loads at start-up and the grandparents of the genetics screen.
    CostumeTable costumes;
    GrandparentTable grandparents;
    if (!ReadCostumesSource(sources, &costumes, &grandparents, problem))
        return {};
    add("binaries", CostumeTable::kResourceId, CostumesResource(costumes), "costume table \"costumes.bin\" (costumes.txt)");
    add("binaries", GrandparentTable::kResourceId, GrandparentsResource(grandparents),
        "grandparent table \"grandparents.bin\" (costumes.txt)");
    // Each grandparent's portrait ("af_grandparent_N", "am_grandparent_N"), which the genetics screen shows:
    // a small flat picture, a warmer tone for grandmothers, a cooler one for grandfathers, lighter by number.
    for (u32 isMale : {0u, 1u}) {
        for (u32 i = 0; i < GrandparentTable::kEntryCount; ++i) {
            char name[32];
            GrandparentTable::GetPortraitName(isMale, i, name, sizeof name);
            const u8 shade = u8(120 + 5 * i);
            const u8 rgba[4] = {u8(isMale ? shade - 40 : shade), u8(shade - 20), u8(isMale ? shade : shade - 40), 255};
            add("textures", EResourceNameToId(name), FlatTexture(8, 8, rgba), "a grandparent's portrait (flat)");
        }
    }
    std::vector<careertest::Career> careers;
    if (!ReadCareers(sources, &careers, problem))
        return {};
    add("quickdatas", 0xCE2C2D44, careertest::Build(careers).Resource(), "career tables \"Careers\" (careers.txt)");
    AnimationSource animations;
    if (!ReadAnimationSource(sources, &animations, problem))
        return {};
    std::vector<u32> globalAnimations;   // the "glob" table: animations.txt's animations from index 1
    for (const AnimationSource::Animation& animation : animations.animations)
        globalAnimations.push_back(animation.id);
    objtest::Kins kins = SampleKins(neighborhood.people, treeSets, objects, globalAnimations, animations.PersonTable());
    AddOpeningKins(openings, lot, &kins);
    kins.sources.push_back(WantFearObjectSource(wants));   // the wants' texts (wants.txt)
    add("quickdatas", 0x218BC20A, quicktest::Resource(objtest::KinsImage(kins)),
        "object data \"KinsObjects\" (the people's types, neighborhood.txt; the objects' and openings' types, "
        "objects.txt; the want and fear object's, wants.txt)");
    add("quickdatas", 0xA116571B, quicktest::Resource(SampleCreateAKin(neighborhood.people)),
        "create-a-character data \"CreateAKin\" (the people's NPC records)");
    BodyPartsSource bodyParts;
    if (!ReadBodyPartsSource(sources, &bodyParts, problem))
        return {};
    CakStageSource stage;
    if (!ReadCakStageSource(sources, &stage, problem))
        return {};
    add("quickdatas", KinParts::kQuickDataId, CreateAKinQuickData(bodyParts, stage),
        "create-a-character quick data \"createakin\": the body-parts catalogue (bodyparts.txt) and the stage's "
        "light sets (cak_stage.txt)");
    AddCakStageResources(stage, &all);
    // What the people's bodies read at game detail: part models, textures, skins (body_shapes.txt).
    BodySource body;
    if (!ReadBodySource(sources, &body, problem))
        return {};
    AddBodyResources(body, &all);
    const size_t firstTreeSet = all.size();
    for (const TreeSetSource& set : treeSets)
        add("quilltreesets", TreeSetId(set.name), treetest::TreeSetImage(set.trees), "behaviour-tree set (trees.txt)");
    // The camera director's skeleton and shots (camera_shots.txt), found by name through "AnimRef".
    add("characters", LotCamera::kCameraSkeleton, CameraSkeleton(), "the camera skeleton (camera_shots.txt)");
    for (const CameraShot& shot : shots)
        add("animations", CameraShotId(shot.name), CameraShotAnimation(shot), "camera shot (camera_shots.txt)");
    const size_t afterShots = all.size();
    add("quickdatas", InGameMode::kAnimRefQuickData, AnimRefQuickData(shots),
        "camera shots by name \"AnimRef\" (camera_shots.txt)");
    // The lot's level, wall pieces and floor shaders (lot.txt).
    for (Resource& resource : LotResources(lot))
        all.push_back(std::move(resource));
    if (neighborhood.freePlayLot != 0)
        add("levels", EResourceNameToId(HouseLevelName(neighborhood.freePlayLot).c_str()), EmptyLevel(),
            "the level of free play's copy of the house (neighborhood.txt's \"freeplay\")");
    // The house objects' shaders, models and icons (objects.txt).
    AddObjectModels(objects, &all);
    AddObjectIcons(objects, &all);
    // The doors' and windows' (objects.txt, placed by house.txt).
    std::vector<ObjectSource> looks;
    for (const OpeningObject& opening : openings)
        looks.push_back(OpeningLook(opening, lot));
    AddObjectModels(looks, &all);
    AddObjectIcons(looks, &all);
    // The cursor tools' models (cursor_shapes.txt): loaded when the live tools are made.
    std::vector<CursorModelSource> cursorModels;
    if (!ReadCursorModels(sources, &cursorModels, problem))
        return {};
    AddCursorModels(cursorModels, &all);
    // The lot's three preload data sets ("", "b" before the house loads, "c" after it, for play) bring the
    // tree sets, the camera's shots, the lot's level, wall pieces and floor shaders, the objects' models and
    // the people's animations marked "preload" (their walks and turns, which a route starts at once) back each
    // time the live-mode start has emptied the resource sets.
    // The people's animations follow the camera's shots, with the other animations.
    std::vector<Resource> preloadedAnimations;
    for (const AnimationSource::Animation& animation : animations.animations)
        if (animation.preload)
            preloadedAnimations.push_back({"animations", animation.id, AnimationFile(animation.spec), animation.what.c_str()});
    std::vector<const Resource*> lotPreloads;
    for (size_t i = firstTreeSet; i < afterShots; ++i)
        lotPreloads.push_back(&all[i]);
    for (const Resource& animation : preloadedAnimations)
        lotPreloads.push_back(&animation);
    for (size_t i = afterShots; i < all.size(); ++i)
        lotPreloads.push_back(&all[i]);
    const Bytes lotPreload = Dataset(lotPreloads);
    for (s32 house : {neighborhood.lot, neighborhood.freePlayLot})
        for (const char* suffix : {"", "b", "c"}) {
            if (house == 0)
                continue;
            char name[16];
            std::snprintf(name, sizeof name, "housepre%02d%s", int(house), suffix);
            add("datasets", EResourceNameToId(name), lotPreload,
                "the lot's preload data set (its tree sets, camera shots and object models)");
        }
    add("characters", 0x695154B9, BonelessCharacter(), "main-menu scene character data");
    for (const SoundSource& sound : sounds)
        add("samples", SoundId(sound), SoundPayload(sound), "sample sound (sounds.txt)");
    for (const SoundSource& track : music)
        add("audiostreams", SoundId(track), SoundPayload(track), "music stream (music.txt)");
    std::vector<SoundEventSource> soundEvents;
    std::vector<SoundTrackSource> soundTracks;
    if (!ReadSoundEventSources(sources, &soundEvents, &soundTracks, problem))
        return {};
    for (const SoundTrackSource& track : soundTracks)
        add("soundtrackdatas", SoundSourceId(track.name), SoundTrackResource(track), "sound script (sound_events.txt)");
    for (const SoundEventSource& event : soundEvents)
        add("soundevents", SoundSourceId(event.name), SoundEventResource(event), "sound event (sound_events.txt)");
    std::vector<std::string> sampleNames;
    for (const SoundSource& sound : sounds)
        sampleNames.push_back(sound.name);
    AmbienceSource ambience;
    if (!ReadAmbienceSource(sources, sampleNames, &ambience, problem))
        return {};
    add("ambientscores", EResourceNameToId(AmbienceScoreName(neighborhood.lot).c_str()), AmbienceResource(ambience),
        "the lot's ambient score (ambience.txt)");
    if (neighborhood.freePlayLot != 0)
        add("ambientscores", EResourceNameToId(AmbienceScoreName(neighborhood.freePlayLot).c_str()),
            AmbienceResource(ambience), "free play's lot's ambient score (the sample lot's, ambience.txt)");
    add("ambientscores", EResourceNameToId("scoreCAK"), AmbienceResource(ambience),
        "the create-a-character stage's score \"scoreCAK\" (the lot's, ambience.txt)");
    // What the way into live play asks for: the in-game mode's shader, then what a lot needs at once, by name.
    add("shaders", 0x8E4C2D0B, WhiteShader(), "the in-game mode's shader");
    for (const char* name : {"lot-arrive-camera", "lot-leave-camera", "kin-idle-stand", "kin-idle-sit", "kin-walk",
                             "kin-run", "kin-turn-left", "kin-turn-right", "kin-wave", "kin-greet"})
        add("animations", EResourceNameToId(name), StillAnimation(), "lot animation (still)");
    for (const char* name : {"lot-beacon", "lot-cursor", "lot-ground", "lot-grid", "lot-shadow", "lot-wall-cap"})
        add("models", EResourceNameToId(name), EmptyModel(), "lot model (empty)");
    add("characters", EResourceNameToId("kin-body"), BonelessCharacter(), "people's shared body \"kin-body\"");
    KinSource kin;
    if (!ReadKinSource(sources, &kin, problem))
        return {};
    AddKinResources(kin, neighborhood, {EmptyModel(), EmptyDataset(), StillAnimation()}, add);
    for (const AnimationSource::Animation& animation : animations.animations) {
        Bytes bytes = AnimationFile(animation.spec);
        if (bytes.empty()) {
            *problem = sources + "/animations.txt: animation " + animation.what + " cannot be written";
            return {};
        }
        add("animations", animation.id, std::move(bytes), "a person's animation (animations.txt)");
    }
    // The fifth of the lot's shaders, the people's shadow, is kin.txt's.
    for (const char* name : {"lot-ground", "lot-grid", "lot-highlight", "lot-water"})
        add("shaders", EResourceNameToId(name), WhiteShader(), "lot shader");
    return all;
}

} // namespace sampledisc

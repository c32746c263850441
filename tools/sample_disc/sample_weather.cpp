// The sample disc's weather (see sample_weather.h).
#include "sample_weather.h"

#include <map>

#include "base/e_endian.h"
#include "effects/e_rparticle.h"
#include "io/e_resourceheader.h"
#include "sample_resources.h"

namespace sampledisc {

namespace {

// Builds fixed-size binary particle descriptions from weather.txt, whose lines each set one field
// of one named emitter. A record starts from NewRecord's defaults, and each line overwrites its
// own bytes at offsets taken from a table or the constants below. Id is kept beside the record
// instead of in it. Once the whole file is read, every emitter must have an id; WeatherEmitterFile
// then wraps a record as a resource.
constexpr u32 kParticleVersion = 14;

// Where each field's floats go in the description, how many it takes and their range.
struct Field {
    // In bytes from the record's start; the floats are consecutive, so colour1 at 96 fills 96 to
    // 111 and colour2 starts at 112.
    u32 offset;
    u32 count;
    f32 low, high;
};
const std::map<std::string, Field>& Fields()
{
    static const std::map<std::string, Field> fields = {
        {"rate", {200, 1, 0.0f, 10000.0f}},    {"count", {252, 1, 0.0f, 1024.0f}},
        {"life", {152, 2, 0.0f, 60.0f}},       {"speed", {160, 2, -1000.0f, 1000.0f}},
        {"area", {208, 2, 0.0f, 1000.0f}},     {"size", {172, 3, 0.0f, 100.0f}},
        {"colour0", {80, 4, 0.0f, 1.0f}},      {"colour1", {96, 4, 0.0f, 1.0f}},
        {"colour2", {112, 4, 0.0f, 1.0f}},     {"colour3", {128, 4, 0.0f, 1.0f}},
        {"gravity", {204, 1, -10.0f, 10.0f}},
    };
    return fields;
}

constexpr u32 kShapeOffset = 256;
constexpr u32 kFrameCountOffset = 260;
constexpr u32 kColourTimes = 144;      // the middle colour stops at a third and two thirds of the life
constexpr u32 kSizeTime = 184;         // the middle size at half the life
constexpr u32 kHighestShape = 4;       // 4: the owner places each particle

// A new description: the identity matrix, one frame, the stops' times spread over the life.
streamtest::Bytes NewRecord()
{
    // All zero first, so a field the file leaves out stays 0 unless it is set below.
    streamtest::Bytes record(RParticle::kRecordSize, 0);
    // A 4 x 4 float matrix has rows of 16 bytes, so a step of 20 runs down the diagonal: bytes 0,
    // 20, 40 and 60.
    for (u32 i = 0; i < 4; ++i)
        EBE::WriteF32(record.data() + 20 * i, 1.0f);
    EBE::WriteF32(record.data() + kColourTimes, 1.0f / 3.0f);
    EBE::WriteF32(record.data() + kColourTimes + 4, 2.0f / 3.0f);
    EBE::WriteF32(record.data() + kSizeTime, 0.5f);
    EBE::Write32(record.data() + kFrameCountOffset, 1);
    return record;
}

} // namespace

bool ReadWeatherSource(const std::string& sources, std::vector<WeatherEmitter>* out, std::string* problem)
{
    out->clear();
    std::map<std::string, std::vector<std::string>> seen;   // the fields given, by emitter
    const std::string path = sources + "/weather.txt";
    const bool read = ReadSourceFields(path, problem, [&](const std::vector<std::string>& f, const std::string& at) {
        if (f.size() != 3) {
            *problem = at + "not \"EMITTER<tab>FIELD<tab>VALUES\"";
            return false;
        }
        // Looked up afresh for each line, since adding an emitter may move the others. Lines of
        // different emitters may therefore be mixed.
        WeatherEmitter* emitter = nullptr;
        for (WeatherEmitter& e : *out)
            if (e.name == f[0])
                emitter = &e;
        if (!emitter) {
            // Id 0 stands for "not given yet", which the check after the read relies on; an id
            // line cannot supply 0.
            out->push_back({f[0], 0, NewRecord()});
            emitter = &out->back();
        }
        std::vector<std::string>& given = seen[f[0]];
        for (const std::string& name : given)
            if (name == f[1]) {
                *problem = at + "field \"" + f[1] + "\" given twice";
                return false;
            }
        given.push_back(f[1]);
        long long whole = 0;
        if (f[1] == "id") {
            if (!ParseWhole(f[2], 0, 1, 0xFFFFFFFFll, &whole)) {
                *problem = at + "an id is a number above 0";
                return false;
            }
            emitter->id = u32(whole);
            return true;
        }
        if (f[1] == "shape") {
            if (!ParseWhole(f[2], 10, 0, kHighestShape, &whole)) {
                *problem = at + "a shape is 0 to 4";
                return false;
            }
            EBE::Write32(emitter->record.data() + kShapeOffset, u32(whole));
            return true;
        }
        const auto field = Fields().find(f[1]);
        // Room for four floats, the largest count in the table; raise it if a longer field is
        // added.
        f32 values[4] = {};
        // The end test comes first, so an unknown name never reaches the dereference.
        if (field == Fields().end() ||
            !ParseReals(f[2], field->second.count, field->second.low, field->second.high, values)) {
            *problem = at + "unknown field \"" + f[1] + "\" or its values out of range";
            return false;
        }
        // For "size" this writes bytes 172, 176 and 180, just short of the middle size's time at
        // 184.
        for (u32 i = 0; i < field->second.count; ++i)
            EBE::WriteF32(emitter->record.data() + field->second.offset + 4 * i, values[i]);
        return true;
    });
    if (!read)
        return false;
    // Only possible after the last line, because an emitter's id may follow its other fields.
    for (const WeatherEmitter& e : *out)
        if (e.id == 0) {
            *problem = path + ": emitter \"" + e.name + "\" has no id";
            return false;
        }
    return true;
}

streamtest::Bytes WeatherEmitterFile(const WeatherEmitter& emitter)
{
    return Stored(ESignature("PART"), kParticleVersion, emitter.record);
}

} // namespace sampledisc

// The sample lot's ambient score (see sample_ambience.h).
#include "sample_ambience.h"

#include <algorithm>
#include <set>
#include <sstream>

#include "resource/e_resource.h"
#include "sample_resources.h"

namespace sampledisc {

namespace {

// Splits at runs of whitespace, so two blanks in a row make no empty word, and empty text gives an
// empty list.
std::vector<std::string> Blanks(const std::string& text)
{
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// Takes exactly three numbers from -1000 to 1000. The corner is written as the words are parsed,
// so after a failure it may be partly filled.
bool ParseCorner(const std::string& text, f32* corner)
{
    const std::vector<std::string> words = Blanks(text);
    if (words.size() != 3)
        return false;
    for (size_t i = 0; i < 3; ++i)
        if (!ParseReal(words[i], -1000.0f, 1000.0f, &corner[i]))
            return false;
    return true;
}

// Parses exactly `count` whole numbers from 0 to `high`. The caller keeps `high` at 255 or below,
// because the cast to u8 would cut off anything larger.
bool ParseBytes(const std::string& text, size_t count, long long high, std::vector<u8>* out)
{
    const std::vector<std::string> words = Blanks(text);
    if (words.size() != count)
        return false;
    out->clear();
    for (const std::string& word : words) {
        long long value = 0;
        if (!ParseWhole(word, 0, 0, high, &value))
            return false;
        out->push_back(u8(value));
    }
    return true;
}

bool ParseShape(const std::string& text, u8* shape)
{
    if (text == "point")
        *shape = 0;
    else if (text == "everywhere")
        *shape = 1;
    else if (text == "box")
        *shape = 2;
    else
        return false;
    return true;
}

// Names are joined by plus signs and each sets its bit: "follow+edge" gives 0x1 | 0x4 = 0x5. A
// lone "-" means no flags, and an unknown name fails the whole field.
bool ParseFlags(const std::string& text, u8* flags)
{
    *flags = 0;
    if (text == "-")
        return true;
    std::stringstream in(text);
    for (std::string name; std::getline(in, name, '+');) {
        if (name == "follow")
            *flags |= 0x1;
        else if (name == "room")
            *flags |= 0x2;
        else if (name == "edge")
            *flags |= 0x4;
        else if (name == "nofade")
            *flags |= 0x8;
        else
            return false;
    }
    return true;
}

} // namespace

// Each line is checked in full before it adds anything to `out`, and the first bad line ends the
// reading with its place in `problem`. The emitters gather in out->emitters and reach the score
// record at the end, once the file has been read and a score line seen.
bool ReadAmbienceSource(const std::string& sources, const std::vector<std::string>& sampleNames, AmbienceSource* out,
                        std::string* problem)
{
    *out = AmbienceSource();
    bool haveScore = false;
    std::set<std::string> names;
    const std::string path = sources + "/ambience.txt";
    const bool read = ReadSourceFields(path, problem, [&](const std::vector<std::string>& f, const std::string& where) {
        if (!f.empty() && f[0] == "score") {
            std::vector<u8> bytes;
            // The size is tested first, so f[1] to f[3] exist when they are joined. Joining them
            // with blanks lets ParseBytes refuse an empty field, since fewer than three words are
            // then left.
            if (f.size() != 4 || haveScore || !ParseBytes(f[1] + " " + f[2] + " " + f[3], 3, 255, &bytes)) {
                *problem = where + "a score line is \"score<tab>guaranteed<tab>capacity<tab>volume\", once";
                return false;
            }
            haveScore = true;
            out->score.guaranteed = bytes[0];
            out->score.capacity = bytes[1];
            out->score.volume = bytes[2];
            return true;
        }
        if (f.size() != 12 || f[0] != "emitter") {
            *problem = where + "expected \"score\" or \"emitter\" with eleven fields";
            return false;
        }
        AmbienceEmitterSource e;
        e.name = f[1];
        ambientscore::EmitterRecord& r = e.record;
        std::vector<u8> hours, motion, one;
        long long radius = 0, weight = 0, volume = 0;
        // insert reports false in `second` when the set already holds the name, so one call both
        // checks and records it.
        if (!names.insert(e.name).second) {
            *problem = where + "the emitter " + e.name + " is given twice";
            return false;
        }
        // Both hours may be 24 as well as 0 to 23. The one-byte values go through long long locals
        // because ParseWhole writes that type; their limit of 255 makes the casts below lossless.
        if (!ParseShape(f[2], &r.shape) || !ParseCorner(f[3], r.a) || !ParseCorner(f[4], r.b) ||
            !ParseWhole(f[5], 0, 0, 255, &radius) || !ParseBytes(f[6], 2, 24, &hours) ||
            !ParseWhole(f[7], 0, 0, 255, &weight) || !ParseWhole(f[8], 0, 0, 255, &volume) ||
            !ParseFlags(f[9], &r.flags) || !ParseBytes(f[10], 3, 255, &motion)) {
            *problem = where + "a field of the emitter " + e.name + " is malformed or out of its range";
            return false;
        }
        r.radius = u8(radius);
        r.startHour = hours[0];
        r.endHour = hours[1];
        r.weight = u8(weight);
        r.volume = u8(volume);
        r.direction = motion[0];
        r.spread = motion[1];
        r.speed = motion[2];
        e.samples = Blanks(f[11]);
        for (const std::string& sample : e.samples) {
            // The name is looked up before it becomes an id, because the id alone could not tell
            // that no such sample exists.
            if (std::find(sampleNames.begin(), sampleNames.end(), sample) == sampleNames.end()) {
                *problem = where + "the emitter " + e.name + " names " + sample + ", which sounds.txt lacks";
                return false;
            }
            r.samples.push_back(EResourceNameToId(sample.c_str()));
        }
        out->emitters.push_back(std::move(e));
        return true;
    });
    if (!read)
        return false;
    if (!haveScore) {
        *problem = path + ": no score line";
        return false;
    }
    // The records are copied in the file's order. AmbienceResource writes the score alone, so
    // emitters left out here would not reach the stored bytes.
    for (const AmbienceEmitterSource& e : out->emitters)
        out->score.emitters.push_back(e.record);
    return true;
}

// Lot 3 gives "score3".
std::string AmbienceScoreName(s32 lot) { return "score" + std::to_string(lot); }

streamtest::Bytes AmbienceResource(const AmbienceSource& ambience)
{
    return ambientscore::WriteAmbientScore(ambience.score);
}

} // namespace sampledisc

// The sample disc's sound events and their scripts (see sample_sound_events.h).
#include "sample_sound_events.h"

#include <map>
#include <set>
#include <sstream>

#include "io/e_resourceheader.h"
#include "resource/e_resource.h"
#include "sample_resources.h"

namespace sampledisc {

namespace {

// A blank separator goes through stream extraction, so runs of whitespace count as one and no
// empty word comes out. Another separator goes through getline, which keeps empty parts between
// two separators: "a||b" gives "a", "" and "b". Empty text gives no parts.
std::vector<std::string> Words(const std::string& text, char separator = ' ')
{
    std::vector<std::string> out;
    std::stringstream in(text);
    if (separator == ' ') {
        for (std::string word; in >> word;)
            out.push_back(word);
    } else {
        for (std::string part; std::getline(in, part, separator);)
            out.push_back(part);
    }
    return out;
}

// The table maps each field name to the byte it sets inside `e`, so a new byte setting needs an
// entry here as well as its member. On false nothing in `e` has changed.
bool SetField(SoundEventSource* e, const std::string& name, long long value)
{
    const std::map<std::string, u8*> bytes = {
        {"number", &e->number},     {"position", &e->position}, {"priority", &e->priority},
        {"category", &e->category}, {"chance", &e->chance},     {"loop", &e->loop},
        {"duck", &e->duck},         {"norestart", &e->noRestart}, {"silence", &e->silence},
        {"near", &e->nearByte},     {"far", &e->farByte}};
    // The volume is the one 16-bit setting, so it is handled apart from the byte table and its
    // limit of 255.
    if (name == "volume") {
        if (value < 0 || value > 0xFFFF)
            return false;
        e->volume = u16(value);
        return true;
    }
    auto it = bytes.find(name);
    if (it == bytes.end() || value < 0 || value > 255)
        return false;
    *it->second = u8(value);
    return true;
}

// Packs one script line into a 32-bit word: the opcode in the top byte, then either three byte
// operands or one byte and a 16-bit immediate. "10 1 2 3" becomes 0x10010203, and "10 1 =300"
// becomes 0x1001012C.
bool ParseInstruction(const std::vector<std::string>& words, u32* word)
{
    long long op = 0, a = 0, b = 0, c = 0;
    if (words.size() != 3 && words.size() != 4)
        return false;
    // The opcode is read as hexadecimal even without 0x, while the operands are decimal unless
    // they carry the prefix. An operand may be written signed or unsigned: -1 and 255 both store
    // 0xFF.
    if (!ParseWhole(words[0], 16, 0, 255, &op) || !ParseWhole(words[1], 0, -128, 255, &a))
        return false;
    if (words.size() == 3) {
        long long immediate = 0;
        if (words[2].size() < 2 || words[2][0] != '=' || !ParseWhole(words[2].substr(1), 0, 0, 0xFFFF, &immediate))
            return false;
        *word = u32(op) << 24 | u32(u8(a)) << 16 | u32(immediate);
        return true;
    }
    if (!ParseWhole(words[2], 0, -128, 255, &b) || !ParseWhole(words[3], 0, -128, 255, &c))
        return false;
    *word = u32(op) << 24 | u32(u8(a)) << 16 | u32(u8(b)) << 8 | u32(u8(c));
    return true;
}

} // namespace

bool ReadSoundEventSources(const std::string& sources, std::vector<SoundEventSource>* events,
                           std::vector<SoundTrackSource>* tracks, std::string* problem)
{
    events->clear();
    tracks->clear();
    std::set<std::string> eventNames;
    std::map<std::string, size_t> trackIndex;
    const std::string path = sources + "/sound_events.txt";
    const bool read = ReadSourceFields(path, problem, [&](const std::vector<std::string>& f, const std::string& where) {
        if (f.size() == 3 && f[0] == "track") {
            u32 word = 0;
            if (f[1].empty() || !ParseInstruction(Words(f[2]), &word)) {
                *problem = where + "not \"track<tab>NAME<tab>OP A B C\" or \"track<tab>NAME<tab>OP A =I\" in range";
                return false;
            }
            // The index offered is the one a new track would get; for a name already seen, emplace
            // keeps the old index. Lines of the same track therefore add their words in file
            // order, even with other lines between them. Indices stay valid when the vector grows,
            // where pointers would not.
            auto [it, made] = trackIndex.emplace(f[1], tracks->size());
            if (made)
                tracks->push_back({f[1], {}});
            (*tracks)[it->second].words.push_back(word);
            return true;
        }
        if (f.size() != 5 || f[0] != "event" || f[1].empty() || f[2].empty()) {
            *problem = where + "not \"event<tab>NAME<tab>TRACK<tab>FIELDS<tab>LISTS\" nor a track line";
            return false;
        }
        SoundEventSource e;
        e.name = f[1];
        e.track = f[2];
        // Settings left out keep the defaults of SoundEventSource, and a setting written twice
        // keeps the later value.
        for (const std::string& field : Words(f[3])) {
            const size_t equals = field.find('=');
            long long value = 0;
            // The parse admits up to 0xFFFF for the volume's sake; SetField then applies the
            // field's own limit, so "chance=300" parses but is still refused.
            if (equals == std::string::npos || !ParseWhole(field.substr(equals + 1), 0, 0, 0xFFFF, &value) ||
                !SetField(&e, field.substr(0, equals), value)) {
                *problem = where + "the field \"" + field + "\" is unknown or out of its range";
                return false;
            }
        }
        // Bars part the lists and blanks part the samples in a list: "a b|c" gives {a, b} and {c}.
        for (const std::string& list : Words(f[4], '|'))
            e.lists.push_back(Words(list));
        if (!eventNames.insert(e.name).second) {
            *problem = where + "the event \"" + e.name + "\" is given twice";
            return false;
        }
        events->push_back(e);
        return true;
    });
    if (!read)
        return false;
    // Tracks are looked up only after the whole file is read, so an event may stand above the
    // lines of its track.
    for (const SoundEventSource& e : *events) {
        if (!trackIndex.count(e.track)) {
            *problem = path + ": the event \"" + e.name + "\" runs the track \"" + e.track + "\", which has no line";
            return false;
        }
    }
    return true;
}

u32 SoundSourceId(const std::string& name) { return EResourceNameToId(name.c_str()); }

// The order of the writes is the stored layout. The settings are written without padding, and the
// list count follows them directly.
streamtest::Bytes SoundEventResource(const SoundEventSource& e)
{
    constexpr u32 kVersion = 1;
    streamtest::BE out;
    out.u8v(e.number).u8v(1).u8v(e.position).u8v(e.priority).u8v(e.category).u8v(0).u16v(e.volume);
    out.u8v(e.chance).u8v(e.loop).u8v(e.duck).u8v(e.noRestart).u8v(e.silence).u8v(e.nearByte).u8v(e.farByte);
    out.u32v(u32(e.lists.size()));
    for (const auto& list : e.lists) {
        out.u32v(u32(list.size()));
        for (const std::string& sample : list) {
            const std::string streamPrefix = "stream:";
            // Searching backwards from position 0 can match only at the start, so this tests for
            // the prefix. Each sample takes two words, of which one is zero: a stream's id goes in
            // the first, a sample's in the second. "stream:rain" stores the id of "rain", then 0.
            if (sample.rfind(streamPrefix, 0) == 0)
                out.u32v(SoundSourceId(sample.substr(streamPrefix.size()))).u32v(0);
            else
                out.u32v(0).u32v(SoundSourceId(sample));
        }
    }
    out.u32v(SoundSourceId(e.track));
    return Stored(ESignature("SEVT"), kVersion, out.bytes);
}

// No word count is written ahead of the words, so the payload is the script words alone, four
// bytes each.
streamtest::Bytes SoundTrackResource(const SoundTrackSource& track)
{
    constexpr u32 kVersion = 1;
    streamtest::BE out;
    for (u32 word : track.words)
        out.u32v(word);
    return Stored(ESignature("STRD"), kVersion, out.bytes);
}

} // namespace sampledisc

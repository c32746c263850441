// A writer of vector-UI movies for tests, fuzz seeds and the sample disc's generator: a ".jot" image and its
// ".const" file, written field by field (big-endian) from a small description of the movie (its characters,
// timelines, frame items, action streams and constant items). Every pointer word holds the offset of its
// target from the start of the image, as the stored form has it. No test framework here, so that the fuzz
// build and the generator can use it too.
//
// Layout: the header (16 bytes, ":V" at byte 8), the movie record, then each structure where the writer gets
// to it; every record and table starts at a multiple of 4, strings and streams anywhere. `Written` tells a
// test where each part of the description landed.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "base/e_types.h"

namespace jotmovie {

typedef std::vector<u8> Bytes;

// One operand word of an action: a plain value, a pointer to a string (none when `text` is null), or a
// pointer to an array: of item indices (Push, ConstantPool), of string pointers (DefineFunction's
// parameters), of {register, name} records (DefineFunction2's parameters).
struct Operand {
    enum Kind { kValue, kText, kItems, kNames, kRecords } kind = kValue;
    u32                      value = 0;
    const char*              text = nullptr;
    std::vector<u32>         items;        // kItems: indices; kRecords: registers
    std::vector<const char*> names;        // kNames, kRecords
};
inline Operand Value(u32 v) { Operand o; o.value = v; return o; }
inline Operand Text(const char* t) { Operand o; o.kind = Operand::kText; o.text = t; return o; }
inline Operand Items(std::vector<u32> items) { Operand o; o.kind = Operand::kItems; o.items = std::move(items); return o; }
inline Operand Names(std::vector<const char*> n) { Operand o; o.kind = Operand::kNames; o.names = std::move(n); return o; }
inline Operand Records(std::vector<u32> registers, std::vector<const char*> n)
{
    Operand o;
    o.kind = Operand::kRecords;
    o.items = std::move(registers);
    o.names = std::move(n);
    return o;
}

// One action: the opcode, its unaligned operand bytes, or its aligned words (padding is added before them).
struct Action {
    u8                   opcode = 0;
    Bytes                bytes;
    std::vector<Operand> words;
};
typedef std::vector<Action> Stream;   // the writer ends every stream with 0x00

inline Action Op(u8 opcode) { return {opcode, {}, {}}; }
inline Action OpBytes(u8 opcode, Bytes bytes) { return {opcode, std::move(bytes), {}}; }
inline Action OpWords(u8 opcode, std::vector<Operand> words) { return {opcode, {}, std::move(words)}; }
inline Action Push(std::vector<u32> items)
{
    const u32 n = u32(items.size());
    return OpWords(0x96, {Value(n), Items(std::move(items))});
}
inline Action ConstantPool(std::vector<u32> items)
{
    const u32 n = u32(items.size());
    return OpWords(0x88, {Value(n), Items(std::move(items))});
}

struct ConstItem {
    u32         kind = 3;
    u32         value = 0;
    const char* text = nullptr;   // kind 1: the string (the value word becomes its offset)
};

struct ClipAction {
    u32    events = 0;
    u32    key = 0;
    Stream stream;
};

struct FrameItem {
    u32         kind = 0;
    u32         word = 0;           // remove: depth; background: colour; sound, init actions: character index
    const char* text = nullptr;     // label
    Stream      stream;             // frame actions, init actions
    // Place object.
    u32         flags = 0;
    s32         depth = 0;
    s32         character = -1;
    float       matrix[6] = {1, 0, 0, 1, 0, 0};
    u8          colour[8] = {255, 255, 255, 255, 0, 0, 0, 0};
    float       ratio = 0;
    const char* name = nullptr;
    s32         clipDepth = -1;
    std::vector<ClipAction> clipActions;   // written (flag 0x80 set) when not empty
};
typedef std::vector<FrameItem> Frame;

inline FrameItem Actions(Stream s) { FrameItem i; i.kind = 1; i.stream = std::move(s); return i; }
inline FrameItem Label(const char* t) { FrameItem i; i.kind = 2; i.text = t; return i; }
inline FrameItem Remove(s32 depth) { FrameItem i; i.kind = 4; i.word = u32(depth); return i; }
inline FrameItem Place(s32 depth, s32 character, const char* name = nullptr)
{
    FrameItem i;
    i.kind = 3;
    i.flags = 0x02 | 0x04 | (name ? 0x20 : 0);
    i.depth = depth;
    i.character = character;
    i.name = name;
    return i;
}

struct ButtonRecord {
    u32   states = 1;
    u32   character = 0;
    float matrix[6] = {1, 0, 0, 1, 0, 0};
};
struct ButtonAction {
    u32    condition = 0;
    Stream stream;
};
struct TextRecord {
    u32 font = 0;
    float x = 0, y = 0, scale = 1;
    std::vector<std::pair<s16, s16>> glyphs;   // {glyph index, advance}
};

struct Character {
    u32                type = 0;             // 0: an empty index (the table word is 0)
    float              bounds[4] = {0, 0, 0, 0};
    std::vector<Frame> frames;               // sprite
    const char*        initialText = nullptr; // edit text
    const char*        variable = nullptr;
    u32                multiline = 0;         // edit text: the words at 0x2c and 0x30
    u32                wordWrap = 0;
    s32                font = -1;             // edit text: its font character (-1: none, the host's own font)
    s32                alignment = 0;         // edit text: 0 left, 1 right, 2 centre
    u32                textColour = 0;        // edit text: 0xAARRGGBB
    float              fontHeight = 0.0f;     // edit text: its font's size in movie units (0: the text shows nothing)
    std::vector<u32>   glyphs;               // font: shape indices
    std::vector<ButtonRecord> buttonRecords;
    std::vector<ButtonAction> buttonActions;
    bool               hasSounds = false;
    u32                sounds[4] = {0, 0, 0, 0};
    u32                morphStart = 0, morphEnd = 0;
    std::vector<TextRecord> textRecords;     // static text
};

struct Import {
    const char* movie;
    const char* name;
    u32         index;
};
struct Export {
    const char* name;
    u32         index;
};

struct Movie {
    int                    version = 7;      // 6 writes no ':' at byte 8
    u32                    width = 640, height = 448, framePeriod = 33;
    std::vector<Frame>     frames;           // the movie's own timeline
    std::vector<Character> characters;       // indices 1 and up (index 0 is the movie record)
    std::vector<Import>    imports;
    std::vector<Export>    exports;
    std::vector<ConstItem> items;
};

// Where the writer put things, for tests that look at or damage a field.
struct Written {
    u32              movieRecord = 0;
    u32              characterTable = 0;
    std::vector<u32> characters;             // by index (0 for an empty index)
    std::vector<u32> streams;                // every stream, in the order relocation visits them
    std::vector<u32> actions;                // every action's opcode, in the order written
    std::vector<u32> lists;                  // every Push and ConstantPool item array, in stream order
    std::vector<u32> strings;                // every string written into the image, in order
    u32              itemTable = 0;          // in the constant file
};

struct MovieFiles {
    Bytes   image;
    Bytes   constFile;
    Written at;
};

class Writer {
public:
    MovieFiles Write(const Movie& movie)
    {
        mOut = MovieFiles();
        Bytes& img = mOut.image;
        img.assign(16, 0);
        std::memcpy(img.data(), "JOTMOVIE", 8);
        if (movie.version != 6) {
            img[8] = ':';
            img[9] = u8('0' + movie.version);
        }
        const u32 record = Reserve(0x3c);
        mOut.at.movieRecord = record;
        Put(record, 9);
        const u32 count = u32(movie.characters.size()) + 1;
        const u32 table = Reserve(4 * count);
        mOut.at.characterTable = table;
        Put(record + 0x14, count);
        Put(record + 0x18, table);
        Put(table, record);
        Put(record + 0x1c, movie.width);
        Put(record + 0x20, movie.height);
        Put(record + 0x24, movie.framePeriod);
        // Exports and imports first, then the characters in index order: the streams land in the order
        // relocation visits them.
        Put(record + 0x30, u32(movie.exports.size()));
        if (!movie.exports.empty()) {
            const u32 exports = Reserve(8 * u32(movie.exports.size()));
            Put(record + 0x34, exports);
            for (size_t i = 0; i < movie.exports.size(); ++i) {
                Put(exports + 8 * u32(i), String(movie.exports[i].name));
                Put(exports + 8 * u32(i) + 4, movie.exports[i].index);
            }
        }
        Put(record + 0x28, u32(movie.imports.size()));
        if (!movie.imports.empty()) {
            const u32 imports = Reserve(16 * u32(movie.imports.size()));
            Put(record + 0x2c, imports);
            for (size_t i = 0; i < movie.imports.size(); ++i) {
                const u32 at = imports + 16 * u32(i);
                Put(at, String(movie.imports[i].movie));
                Put(at + 4, String(movie.imports[i].name));
                Put(at + 8, movie.imports[i].index);
            }
        }
        mOut.at.characters.assign(count, 0);
        mOut.at.characters[0] = record;
        Timeline(record, movie.frames);
        for (size_t i = 0; i < movie.characters.size(); ++i) {
            const u32 at = WriteCharacter(movie.characters[i]);
            mOut.at.characters[i + 1] = at;
            Put(table + 4 * u32(i + 1), at);
        }
        WriteConst(movie.items);
        return mOut;
    }

private:
    static void Put32(Bytes& b, u32 at, u32 v)
    {
        for (int i = 0; i < 4; ++i)
            b[at + i] = u8(v >> (24 - 8 * i));
    }
    void Put(u32 at, u32 v) { Put32(mOut.image, at, v); }
    void PutF(u32 at, float f)
    {
        u32 v;
        std::memcpy(&v, &f, 4);
        Put(at, v);
    }
    void Align()
    {
        while (mOut.image.size() % 4)
            mOut.image.push_back(0);
    }
    u32 Reserve(u32 bytes)
    {
        Align();
        const u32 at = u32(mOut.image.size());
        mOut.image.resize(at + bytes, 0);
        return at;
    }
    u32 String(const char* text)
    {
        if (!text)
            return 0;
        const u32 at = u32(mOut.image.size());
        mOut.image.insert(mOut.image.end(), text, text + std::strlen(text) + 1);
        mOut.at.strings.push_back(at);
        return at;
    }

    // The arrays an operand points to are written after the stream, so that the stream stays one run of
    // bytes: their pointer words are patched then.
    struct Pending {
        u32     word;
        Operand operand;
    };

    u32 WriteStream(const Stream& stream)
    {
        Bytes& img = mOut.image;
        const u32 start = u32(img.size());
        mOut.at.streams.push_back(start);
        std::vector<Pending> pending;
        for (const Action& a : stream) {
            mOut.at.actions.push_back(u32(img.size()));
            img.push_back(a.opcode);
            img.insert(img.end(), a.bytes.begin(), a.bytes.end());
            if (a.words.empty())
                continue;
            Align();
            for (const Operand& o : a.words) {
                const u32 word = u32(img.size());
                img.resize(word + 4, 0);
                if (o.kind == Operand::kValue)
                    Put(word, o.value);
                else
                    pending.push_back({word, o});
            }
        }
        img.push_back(0);
        for (const Pending& p : pending)
            Put(p.word, Target(p.operand));
        return start;
    }

    u32 Target(const Operand& o)
    {
        switch (o.kind) {
        case Operand::kText:
            return String(o.text);
        case Operand::kItems: {
            const u32 at = Reserve(4 * u32(o.items.size()));
            mOut.at.lists.push_back(at);
            for (size_t i = 0; i < o.items.size(); ++i)
                Put(at + 4 * u32(i), o.items[i]);
            return at;
        }
        case Operand::kNames: {
            const u32 at = Reserve(4 * u32(o.names.size()));
            for (size_t i = 0; i < o.names.size(); ++i)
                Put(at + 4 * u32(i), String(o.names[i]));
            return at;
        }
        case Operand::kRecords: {
            const u32 at = Reserve(8 * u32(o.names.size()));
            for (size_t i = 0; i < o.names.size(); ++i) {
                Put(at + 8 * u32(i), i < o.items.size() ? o.items[i] : 0);
                Put(at + 8 * u32(i) + 4, String(o.names[i]));
            }
            return at;
        }
        default:
            return o.value;
        }
    }

    void Timeline(u32 record, const std::vector<Frame>& frames)
    {
        Put(record + 0x08, u32(frames.size()));
        if (frames.empty())
            return;
        const u32 table = Reserve(8 * u32(frames.size()));
        Put(record + 0x0c, table);
        for (size_t f = 0; f < frames.size(); ++f) {
            const Frame& frame = frames[f];
            Put(table + 8 * u32(f), u32(frame.size()));
            if (frame.empty())
                continue;
            const u32 items = Reserve(4 * u32(frame.size()));
            Put(table + 8 * u32(f) + 4, items);
            for (size_t i = 0; i < frame.size(); ++i)
                Put(items + 4 * u32(i), WriteItem(frame[i]));
        }
    }

    u32 WriteItem(const FrameItem& item)
    {
        const u32 size = item.kind == 3 ? 64 : item.kind == 8 ? 12 : 8;
        const u32 at = Reserve(size);
        Put(at, item.kind);
        switch (item.kind) {
        case 1:
            Put(at + 4, WriteStream(item.stream));
            break;
        case 2:
            Put(at + 4, String(item.text));
            break;
        case 3: {
            Put(at + 4, item.flags | (item.clipActions.empty() ? 0 : 0x80));
            Put(at + 8, u32(item.depth));
            Put(at + 0x0c, u32(item.character));
            for (int i = 0; i < 6; ++i)
                PutF(at + 0x10 + 4 * u32(i), item.matrix[i]);
            for (int i = 0; i < 8; ++i)
                mOut.image[at + 0x28 + u32(i)] = item.colour[i];
            PutF(at + 0x30, item.ratio);
            Put(at + 0x34, String(item.name));
            Put(at + 0x38, u32(item.clipDepth));
            if (!item.clipActions.empty()) {
                const u32 clip = Reserve(8);
                const u32 actions = Reserve(12 * u32(item.clipActions.size()));
                Put(at + 0x3c, clip);
                Put(clip, u32(item.clipActions.size()));
                Put(clip + 4, actions);
                for (size_t i = 0; i < item.clipActions.size(); ++i) {
                    Put(actions + 12 * u32(i), item.clipActions[i].events);
                    Put(actions + 12 * u32(i) + 4, item.clipActions[i].key);
                }
                for (size_t i = 0; i < item.clipActions.size(); ++i)
                    Put(actions + 12 * u32(i) + 8, WriteStream(item.clipActions[i].stream));
            }
            break;
        }
        case 8:
            Put(at + 4, item.word);
            Put(at + 8, WriteStream(item.stream));
            break;
        default:
            Put(at + 4, item.word);
            break;
        }
        return at;
    }

    u32 WriteCharacter(const Character& c)
    {
        if (c.type == 0)
            return 0;
        static const u32 kSizes[11] = {8, 0x1c, 0x3c, 0x14, 0x40, 0x14, 0x0c, 0x0c, 0x10, 0x3c, 0x38};
        const u32 at = Reserve(c.type <= 10 ? kSizes[c.type] : 8);
        Put(at, c.type);
        switch (c.type) {
        case 1:
        case 2:
        case 10:
            for (int i = 0; i < 4; ++i)
                PutF(at + 8 + 4 * u32(i), c.bounds[i]);
            break;
        default:
            break;
        }
        switch (c.type) {
        case 2:
            Put(at + 0x18, u32(c.font));
            Put(at + 0x1c, u32(c.alignment));
            Put(at + 0x20, c.textColour);
            PutF(at + 0x24, c.fontHeight);
            Put(at + 0x2c, c.multiline);
            Put(at + 0x30, c.wordWrap);
            Put(at + 0x34, String(c.initialText));
            Put(at + 0x38, String(c.variable));
            break;
        case 3: {
            Put(at + 0x0c, u32(c.glyphs.size()));
            if (!c.glyphs.empty()) {
                const u32 glyphs = Reserve(4 * u32(c.glyphs.size()));
                Put(at + 0x10, glyphs);
                for (size_t i = 0; i < c.glyphs.size(); ++i)
                    Put(glyphs + 4 * u32(i), c.glyphs[i]);
            }
            break;
        }
        case 4: {
            Put(at + 0x2c, u32(c.buttonRecords.size()));
            if (!c.buttonRecords.empty()) {
                const u32 records = Reserve(68 * u32(c.buttonRecords.size()));
                Put(at + 0x30, records);
                for (size_t i = 0; i < c.buttonRecords.size(); ++i) {
                    const u32 r = records + 68 * u32(i);
                    Put(r, c.buttonRecords[i].states);
                    Put(r + 4, c.buttonRecords[i].character);
                    Put(r + 8, u32(i));
                    for (int m = 0; m < 6; ++m)
                        PutF(r + 0x0c + 4 * u32(m), c.buttonRecords[i].matrix[m]);
                    for (int m = 0; m < 4; ++m)
                        PutF(r + 0x24 + 4 * u32(m), 1.0f);
                }
            }
            Put(at + 0x34, u32(c.buttonActions.size()));
            if (!c.buttonActions.empty()) {
                const u32 actions = Reserve(8 * u32(c.buttonActions.size()));
                Put(at + 0x38, actions);
                for (size_t i = 0; i < c.buttonActions.size(); ++i)
                    Put(actions + 8 * u32(i), c.buttonActions[i].condition);
                for (size_t i = 0; i < c.buttonActions.size(); ++i)
                    Put(actions + 8 * u32(i) + 4, WriteStream(c.buttonActions[i].stream));
            }
            if (c.hasSounds) {
                const u32 sounds = Reserve(16);
                Put(at + 0x3c, sounds);
                for (u32 i = 0; i < 4; ++i)
                    Put(sounds + 4 * i, c.sounds[i]);
            }
            break;
        }
        case 5:
            Timeline(at, c.frames);
            break;
        case 8:
            Put(at + 8, c.morphStart);
            Put(at + 0x0c, c.morphEnd);
            break;
        case 10: {
            PutF(at + 0x18, 1.0f);
            PutF(at + 0x24, 1.0f);
            Put(at + 0x30, u32(c.textRecords.size()));
            if (!c.textRecords.empty()) {
                const u32 records = Reserve(56 * u32(c.textRecords.size()));
                Put(at + 0x34, records);
                for (size_t i = 0; i < c.textRecords.size(); ++i) {
                    const TextRecord& t = c.textRecords[i];
                    const u32 r = records + 56 * u32(i);
                    Put(r, t.font);
                    for (int m = 0; m < 4; ++m)
                        PutF(r + 4 + 4 * u32(m), 1.0f);
                    PutF(r + 0x24, t.x);
                    PutF(r + 0x28, t.y);
                    PutF(r + 0x2c, t.scale);
                    Put(r + 0x30, u32(t.glyphs.size()));
                    if (!t.glyphs.empty()) {
                        const u32 glyphs = Reserve(4 * u32(t.glyphs.size()));
                        Put(r + 0x34, glyphs);
                        for (size_t g = 0; g < t.glyphs.size(); ++g)
                            Put(glyphs + 4 * u32(g),
                                (u32(u16(t.glyphs[g].first)) << 16) | u16(t.glyphs[g].second));
                    }
                }
            }
            break;
        }
        default:
            break;
        }
        return at;
    }

    // The strings come before the item table, which runs to the end of the file: the file holds no item
    // count, so an index is beyond the table exactly when it is beyond the file.
    void WriteConst(const std::vector<ConstItem>& items)
    {
        Bytes& c = mOut.constFile;
        c.assign(0x20, 0);
        std::memcpy(c.data(), "JOTCONST", 8);
        Put32(c, 0x14, mOut.at.movieRecord);
        std::vector<u32> values;
        for (const ConstItem& item : items) {
            u32 value = item.value;
            if (item.kind == 1 && item.text) {
                value = u32(c.size());
                c.insert(c.end(), item.text, item.text + std::strlen(item.text) + 1);
            }
            values.push_back(value);
        }
        while (c.size() % 4)
            c.push_back(0);
        const u32 table = u32(c.size());
        c.resize(table + 8 * items.size(), 0);
        Put32(c, 0x1c, table);
        mOut.at.itemTable = table;
        for (size_t i = 0; i < items.size(); ++i) {
            Put32(c, table + 8 * u32(i), items[i].kind);
            Put32(c, table + 8 * u32(i) + 4, values[i]);
        }
    }

    MovieFiles mOut;
};

inline MovieFiles WriteMovie(const Movie& movie) { return Writer().Write(movie); }

}   // namespace jotmovie

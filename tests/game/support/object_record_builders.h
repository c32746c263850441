// The body of a generic simulation object's saved record, written as a saving side lays it out, for tests
// and fuzz seeds: `ObjectRecord::Write` puts the fields of the record's version through a Recon stream in
// save mode (packed or not, as the stream is). No test framework here, so the fuzz build can use it.
//
//     recordtest::ObjectRecord record;
//     record.attributes = {1, 2, 3};
//     record.Write(recon, 97);
//
// Counts are written as given (`attributeCount`, `slotCount`, `enableCount` override the lists' sizes, so a
// test can store a count its values do not match). The data fields are the given (id, value) entries: the
// dense block of versions 82 and older writes 0 for every field not given. The tree stack is empty and the
// relationship store holds the given groups.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "base/e_types.h"
#include "simulator/core/recon.h"

namespace recordtest {

struct StoreGroup {
    u32 id;
    std::vector<u32> values;
};

struct ObjectRecord {
    s32 footprint[4] = {0, 0, 0, 0};           // first min, second min, first max, second max
    s32 second = 0;                            // the position's fine coordinates
    s32 first = 0;
    s32 level = 1;
    s16 id = 0;                                // versions 46 and older
    u32 flags = 0;                             // version 55
    std::vector<s16> attributes = std::vector<s16>(8, 0);
    std::optional<s16> attributeCount;         // from version 24; the list's size when not given
    s16 defaults[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    s16 spare = 0;                             // version 0
    std::vector<std::pair<s32, s16>> fields;   // ascending ids
    std::vector<StoreGroup> store;
    std::vector<s16> occupants = {0};          // record 0 first
    std::optional<s16> slotCount;
    std::vector<s16> enable;
    std::optional<s16> enableCount;
    std::vector<s16> after;                    // values that follow the body (a subclass's, or junk)

    s16 FieldValue(s32 field) const
    {
        for (const auto& [at, value] : fields)
            if (at == field)
                return value;
        return 0;
    }

    void Shorts(Recon& recon, std::vector<s16> values) const
    {
        for (s16 value : values)
            recon.StreamShorts(&value, 1);
    }
    void Word(Recon& recon, u32 value) const { recon.StreamWords(&value, 1); }
    void Byte(Recon& recon, u8 value) const { recon.StreamBytes(&value, 1); }

    void WriteFields(Recon& recon, s32 version) const
    {
        if (version <= 0) {
            for (s32 field = 0; field < 23; ++field)
                Shorts(recon, {FieldValue(field)});
        } else if (version <= 82) {
            for (s32 field = 0; field < 72; ++field)
                Shorts(recon, {FieldValue(field)});
        } else if (version == 83) {
        } else if (version <= 86) {
            Byte(recon, u8(fields.size()));
            for (const auto& [field, value] : fields) {
                if (version == 84) {
                    u8 entry[4] = {u8(field), 0, u8(u16(value) >> 8), u8(value)};
                    recon.StreamBytes(entry, 4);
                } else {
                    Byte(recon, u8(field));
                    Shorts(recon, {value});
                }
            }
        } else {
            u32 mask[3] = {0, 0, 0};
            for (const auto& entry : fields)
                mask[entry.first / 32] |= 1u << (entry.first % 32);
            Word(recon, mask[0]);
            Word(recon, mask[1]);
            Byte(recon, u8(mask[2]));
            for (const auto& entry : fields)
                Shorts(recon, {entry.second});
        }
    }

    void Write(Recon& recon, s32 version) const
    {
        for (s32 word : {footprint[0], footprint[1], footprint[2], footprint[3], second, first})
            Word(recon, u32(word));
        if (version >= 25)
            Word(recon, u32(level));
        if (version <= 46)
            Shorts(recon, {id});
        Shorts(recon, {1});
        if (version == 55)
            Word(recon, flags);

        if (version >= 24)
            Shorts(recon, {attributeCount ? *attributeCount : s16(attributes.size())});
        Shorts(recon, attributes);   // before version 24: give 8
        Shorts(recon, std::vector<s16>(defaults, defaults + 8));
        if (version <= 0)
            Shorts(recon, {spare});
        if (version <= 0 || version >= 11)
            WriteFields(recon, version);
        Shorts(recon, {0});

        // An empty tree stack.
        if (version >= 25) {
            Word(recon, 0);
            Word(recon, 0);
        } else if (version >= 11) {
            Shorts(recon, {0});
        }
        if (version >= 5) {
            Word(recon, 0xFFFFFFFFu);
            if (version > 78 && version <= 83)
                Word(recon, 0);
            Word(recon, u32(store.size()));
            for (const StoreGroup& group : store) {
                Word(recon, 1);
                if (version > 6)
                    Word(recon, group.id);
                Word(recon, u32(group.values.size()));
                for (u32 value : group.values)
                    Word(recon, value);
            }
            Shorts(recon, {slotCount ? *slotCount : s16(occupants.size())});
            for (s16 occupant : occupants)
                Shorts(recon, {0, occupant});
        }
        if (version >= 66 && version <= 86)
            Word(recon, 0);
        if (version >= 27) {
            Shorts(recon, {enableCount ? *enableCount : s16(enable.size())});
            Shorts(recon, enable);
        }
        Shorts(recon, after);
    }

    // The record alone in a buffer of its own size.
    std::vector<u8> Bytes(s32 version, bool packed = false) const
    {
        std::vector<u8> bytes(1 << 16, 0);
        Recon recon;
        recon.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
        if (packed)
            recon.EnablePacking();
        Write(recon, version);
        bytes.resize(recon.GetPosition());
        return bytes;
    }
};

} // namespace recordtest

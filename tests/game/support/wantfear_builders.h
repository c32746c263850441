// Want/fear databases for tests and fuzz seeds: categories, wants with their definitions and follow-up
// lists, triggers and icon sets, written in the stored big-endian layout (`Database::Build`), and a book
// that keeps one loaded as the game's database while a test defines wants one by one.
#pragma once

#include <memory>
#include <vector>

#include "base/e_types.h"
#include "byte_builders.h"
#include "simulator/people/wantfeardatabase.h"

namespace wftest {

using streamtest::Bytes;

struct Category {
    u16 id = 0;
    u8  kind = 0;                 // 128 fear, 1 platinum
    u16 textList = 0;
    s16 validityTree = -1;
    s16 satisfactionTree = -1;
    s8  placeholder = 0;
    u8  countMode = 0;            // 2: counted
    u32 icon = 0;
};

// A weight record that the neighbour's weighting scores as `score` for anyone (0: never chosen).
struct Weight {
    u8 bytes[12] = {};
    static Weight Scoring(s32 score)
    {
        Weight w;
        w.bytes[10] = w.bytes[11] = u8(s8(score - 1));
        return w;
    }
};

struct Definition {
    u16    category = 0;
    u8     text = 0;
    u16    target = 0;
    s16    amount = 0;
    u16    firstFollowUp = 0;
    s16    followUps = 0;
    s16    points = 0;
    Weight weight = Weight::Scoring(11);
    u8     comparison = 0;
    u8     flags = 0;             // bit 0 pinned, bit 1 own target
};

struct Want {
    u16                     id = 0;
    u16                     flags = 0;         // bit 0 gold
    std::vector<Definition> definitions;
    std::vector<u16>        followUpList;
};

struct IconSet {
    u32                              placeholder = 0;
    std::vector<std::pair<s16, u32>> entries;   // target, icon
};

struct Trigger {
    u16 want = 0;
    s16 first = 0, second = 0;
};

struct Database {
    u32                   version = 3;
    std::vector<Category> categories;          // written in this order: keep them sorted by id
    std::vector<Want>     wants;               // likewise by want id
    std::vector<Trigger>  triggers;
    std::vector<IconSet>  iconSets;

    Bytes Build() const
    {
        const u32 headerWords = version == 1 ? 6 : version == 2 ? 8 : 10;
        u32 at = 4 + 4 * headerWords;
        const u32 categoryTable = at;
        at += u32(categories.size()) * 36;
        const u32 wantTable = at;
        at += u32(wants.size()) * 4;
        std::vector<u32> wantAt, listAt, firstIndex;
        u32 definitionCount = 0;
        for (const Want& w : wants) {
            wantAt.push_back(at);
            at += 48;
            listAt.push_back(w.followUpList.empty() ? 0 : at);
            at += u32(w.followUpList.size()) * 2;
            at = (at + 3) & ~3u;
            firstIndex.push_back(definitionCount);
            definitionCount += u32(w.definitions.size());
        }
        const u32 definitionArray = at;
        at += definitionCount * 32;
        const u32 triggerTable = at;
        at += u32(triggers.size()) * 6;
        at = (at + 3) & ~3u;
        const u32 iconTable = at;
        at += u32(iconSets.size()) * 12;
        std::vector<u32> entriesAt;
        for (const IconSet& s : iconSets) {
            entriesAt.push_back(at);
            at += u32(s.entries.size()) * 8;
        }

        Bytes b(at, 0);
        auto w16 = [&b](u32 o, u16 v) { b[o] = u8(v >> 8); b[o + 1] = u8(v); };
        auto w32 = [&w16](u32 o, u32 v) { w16(o, u16(v >> 16)); w16(o + 2, u16(v)); };
        w32(0, version);
        std::vector<u32> header = {u32(categories.size()), u32(wants.size()), 0};
        if (version >= 2)
            header.push_back(u32(triggers.size()));
        header.insert(header.end(), {categoryTable, wantTable, definitionArray});
        if (version >= 2)
            header.push_back(triggerTable);
        if (version >= 3)
            header.insert(header.end(), {u32(iconSets.size()), iconTable});
        for (size_t i = 0; i < header.size(); ++i)
            w32(4 + 4 * u32(i), header[i]);
        for (size_t i = 0; i < categories.size(); ++i) {
            const Category& c = categories[i];
            const u32 o = categoryTable + 36 * u32(i);
            w16(o, c.id);
            b[o + 2] = c.kind;
            w16(o + 4, c.textList);
            w16(o + 6, u16(c.validityTree));
            w16(o + 8, u16(c.satisfactionTree));
            b[o + 10] = u8(c.placeholder);
            b[o + 11] = c.countMode;
            w32(o + 12, c.icon);
        }
        for (size_t i = 0; i < wants.size(); ++i) {
            const Want& w = wants[i];
            const u32 o = wantAt[i];
            w32(wantTable + 4 * u32(i), o);
            w16(o, w.id);
            w16(o + 2, w.flags);
            w32(o + 36, u32(w.definitions.size()));
            w32(o + 40, firstIndex[i]);
            w32(o + 44, listAt[i]);
            for (size_t n = 0; n < w.followUpList.size(); ++n)
                w16(listAt[i] + 2 * u32(n), w.followUpList[n]);
            for (size_t k = 0; k < w.definitions.size(); ++k) {
                const Definition& d = w.definitions[k];
                const u32 p = definitionArray + 32 * (firstIndex[i] + u32(k));
                w16(p, u16(k));
                w16(p + 2, d.category);
                b[p + 4] = d.text;
                w16(p + 6, d.target);
                w16(p + 8, u16(d.amount));
                w16(p + 10, d.firstFollowUp);
                w16(p + 12, u16(d.followUps));
                w16(p + 14, u16(d.points));
                for (u32 j = 0; j < 12; ++j)
                    b[p + 16 + j] = d.weight.bytes[j];
                b[p + 28] = d.comparison;
                b[p + 29] = d.flags;
            }
        }
        for (size_t i = 0; i < triggers.size(); ++i) {
            const u32 o = triggerTable + 6 * u32(i);
            w16(o, triggers[i].want);
            w16(o + 2, u16(triggers[i].first));
            w16(o + 4, u16(triggers[i].second));
        }
        for (size_t i = 0; i < iconSets.size(); ++i) {
            const u32 o = iconTable + 12 * u32(i);
            w32(o, iconSets[i].placeholder);
            w32(o + 4, u32(iconSets[i].entries.size()));
            w32(o + 8, entriesAt[i]);
            for (size_t n = 0; n < iconSets[i].entries.size(); ++n) {
                w16(entriesAt[i] + 8 * u32(n), u16(iconSets[i].entries[n].first));
                w32(entriesAt[i] + 8 * u32(n) + 4, iconSets[i].entries[n].second);
            }
        }
        return b;
    }
};

// The game's database made from a `Database` a test edits: every change rebuilds it (entries made before a
// change point into the old one, so a test defines its wants first). Category ids are the want ids unless
// a test says otherwise; a want's category is made when it is defined.
class Book {
public:
    Book() = default;
    ~Book() { Drop(); }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    // A want of that id with one definition (category `id`, of that kind) scoring 11 for anyone; an
    // existing want is kept. Call `Rebuild` after editing what this answers.
    Want& Define(u16 id, u8 kind = 0)
    {
        Category& category = CategoryOf(id);
        category.kind = kind;
        for (Want& w : spec.wants)
            if (w.id == id)
                return w;
        Want w;
        w.id = id;
        Definition d;
        d.category = id;
        w.definitions.push_back(d);
        auto at = spec.wants.begin();
        while (at != spec.wants.end() && at->id < id)
            ++at;
        Want& made = *spec.wants.insert(at, w);
        Rebuild();
        return made;
    }

    Category& CategoryOf(u16 id)
    {
        auto at = spec.categories.begin();
        while (at != spec.categories.end() && at->id < id)
            ++at;
        if (at != spec.categories.end() && at->id == id)
            return *at;
        Category c;
        c.id = id;
        return *spec.categories.insert(at, c);
    }

    void Rebuild()
    {
        Drop();
        bytes = spec.Build();
        database = std::make_unique<WantFearDatabase>(bytes.data(), u32(bytes.size()));
        gWantFearDatabase = database.get();
    }

    void Drop()
    {
        if (gWantFearDatabase == database.get())
            gWantFearDatabase = nullptr;
        database.reset();
    }

    // The entry a fresh want of that id would be: its first definition, no target, its category's count.
    WantFear Entry(u16 id, u16 target = 0, s32 k = 0) const
    {
        WantFear entry;
        const u8* want = database ? database->FindWant(id) : nullptr;
        entry.Init(id, target, want ? database->GetDefinition(want, k) : nullptr, 0);
        entry.InitCount();
        return entry;
    }

    Database                          spec;
    Bytes                             bytes;
    std::unique_ptr<WantFearDatabase> database;
};

} // namespace wftest

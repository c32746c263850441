// The sample disc's default neighbourhood file, written from the readable source neighborhood.txt: the
// neighbourhood, its family, free play's household and their people are records of the game's own classes,
// saved through the neighbourhood's writer into a neighbourhood file object; the file's chunks are packed into
// the disc file's blocks (little-endian, as the game's loader reads the disc file).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sample_resources.h"

class RoomManager;

namespace sampledisc {

// The name the game looks the default neighbourhood up by, at the disc's root.
constexpr const char* kDefaultNeighborhoodFile = "DEFAULT.NGH";

// What neighborhood.txt says.
struct NeighborhoodSource {
    struct Person {
        u32                      personId = 0;
        std::string              name;
        std::vector<std::string> description;   // the fields of its "description" line, if it has one
        // A member of free play's household ("freeplay_person"): the sample family's member it copies the
        // look and the life of; 0 for a member of the sample family.
        u32                      copyOf = 0;
    };
    // How a member lives (sample_people.h).
    struct MemberLife {
        u32                                  personId = 0;
        bool                                 hasTraits = false;
        s16                                  traits[6] = {};   // person data 2..7
        std::vector<std::pair<u32, s16>>     motives;          // {motive index, starting value}
        bool                                 hasCareer = false;
        bool                                 hasSkills = false;
        std::vector<std::pair<u32, s16>>     fields;           // {person data field, value}: career, skills
    };
    std::string         name;            // the neighbourhood's
    std::string         familyName;
    s32                 familyNumber = 0;
    s32                 lot = 0;
    s32                 money = 0;
    // "intro": the houses whose arrival shot the family has still to see (the intro-pending flags of its
    // flag table). Only a player household's record keeps the table, so they need an inventory too.
    std::vector<s32>    introHouses;
    std::vector<Person> people;
    std::vector<MemberLife> lives;   // sample_people.h
    s32                     morningMinute = -1;   // "morning": minutes after midnight; -1 none given
    // The household's inventory ("inventory" lines), in file order. With any entry the family is written as
    // a player household's record, the kind of family record that keeps an inventory.
    struct Carried {
        s8  category = 0;   // household/inventory.h: 1 an object, 2 a build item
        s8  subtype = 0;    // of a build item: 2 fence, 3 floor, 4 walls, 5 wallpaper
        u32 id = 0;         // the object's type id, the build record's position, 0xFFFFFFFF for walls
        s32 count = 0;
    };
    std::vector<Carried>    inventory;
    // Free play's household ("freeplay"): a second family, living on a free-play lot (13..16) in a copy of the
    // sample house, whose members ("freeplay_person", in `people` after the sample family's) copy the looks
    // and lives of the sample family's; lot 0 without one.
    s32                     freePlayLot = 0;
    s32                     freePlayNumber = 0;
    std::string             freePlayName;
};

// The level name of house `lot` (1..16), as the game's house table and the house data rows name it.
std::string HouseLevelName(s32 lot);

// What house.txt says: the lot's grid and its rooms.
struct HouseSource {
    struct Room {
        s32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;   // the tiles, inclusive
        u8  floor = 0;
        u8  wall = 0;
    };
    // The ground outside the rooms: the tiles X0..X1 by Y0..Y1 that no room covers floored with FLOOR (a
    // later line over an earlier one), the lot's grass and paths.
    struct Ground {
        s32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        u8  floor = 0;
    };
    s32                 width = 0, height = 0;
    std::vector<Room>   rooms;
    std::vector<Ground> grounds;
    // The floor pattern a tile of the ground takes (0: none); a tile a room covers has none of the ground.
    u8 GroundFloor(s32 x, s32 y) const;
};

// Reads `sources`/house.txt; false (with the reason) when it cannot be read, "lot" is missing, repeated or not
// first, a line is malformed or a value out of its range, or a room or ground reaches the lot's outermost
// ring.
bool ReadHouseSource(const std::string& sources, HouseSource* out, std::string* problem);

struct OpeningObject;
// Lays the house out in the room manager as the disc stores it: each room's tiles take its floor, its outer
// edges walls of its kind (a wall a room shares with one given before it takes the later room's kind), the
// ground its grass and paths, and each door or window's edge the opening's pattern.
void LayOutHouse(const HouseSource& house, const std::vector<OpeningObject>& openings, RoomManager& rooms);

// Reads `sources`/neighborhood.txt; false (with the reason) when it cannot be read, a line is not
// "key<tab>value", a key is unknown or given twice (but "person" and "description"), or a value is out of its
// range; a "description" line ("description<tab>PERSON ID<tab>FIELD=VALUE<tab>...", see sample_bodyparts.h)
// must name a person given before it, once, with fields a description takes.
bool ReadNeighborhoodSource(const std::string& sources, NeighborhoodSource* out, std::string* problem);

// The disc file of the neighbourhood; empty when the source is malformed or a writer fails (`problem`
// says why). MainHeap and VMHeap must have memory.
Bytes DefaultNeighborhood(const std::string& sources, std::string* problem);

} // namespace sampledisc

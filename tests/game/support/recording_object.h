// Simulation objects that record what the world asks of them, for the tests of the world and its callers.
//
// `Recording<Base>` is a generic object, person, multi-tile part or door (`Base`) whose operations that the
// object module, the clock and the interaction tests call are written down (`log`, `ticks`, counters) and
// whose answers a test can set: a tick does what `onTick` says (by default the tree's own tick when the
// object has frames or waits, else a tick that lets the pass go on), a primitive answers `onPrimitive` (true
// by default), named trees come from `trees`, type attributes from the bits of `typeAttributeBits` (else the
// type's), the room of a point is `placeRoom`, and the person queries answer plain values. A restart with
// mode 0 pushes `mainTree` of `mainTreeSource` again. `InstallMakers` has the object module make these
// classes; `Recorded` finds the recording part of any object that has one. Objects made with a type are
// counted in `sLiveCount` while they live. Application thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/fixedstring.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/navigation/door.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/objects/treecontext.h"

namespace recording {

// The written-down calls and the answers a test sets, shared by every recording class.
struct State {
    std::vector<std::string> log;             // life-cycle calls and notifications, in order
    std::vector<u32> ticks;                   // the tick counter of every tick run
    std::vector<s16> primitivesRun;           // the opcode of every primitive run
    std::vector<s32> restarts;                // the mode of every restart
    std::vector<s16> forgotten;               // ids given to ForgetObject
    std::vector<std::pair<s16, s16>> treeRuns;   // tree id and first argument of every named tree run
    u32     treeErrorReports = 0;
    u32     treeAssertReports = 0;
    u32     dailyUpdates = 0;

    std::map<std::string, s16> trees;         // the trees the type has by name
    u32     typeAttributeBits = 0;            // bit n: the type has a tree for event n
    s16     catalogCategory = 0;              // definition word 69 when nonzero
    u16     placeRoom = 1;                    // the room of any point
    TreeSource* mainTreeSource = nullptr;     // what a restart pushes again (no tree: id 0)
    s16     mainTree = 0;
    std::string debugName;                    // empty: "object <id>"
    InteractionTableView* interactionTable = nullptr;   // not owned; null: the type's
    s32     guardValue = 0;
    s32     kindValue = 0;
    std::map<s32, s32> values;                // person values by number
    Action* currentAction = nullptr;          // not owned
    bool    visitor = false;
    TreeContext* treeContext = nullptr;       // not owned

    static inline s32 sLiveCount = 0;         // recording objects made with a type and not yet destroyed
    static inline std::map<u32, s32> sEvictionRules;   // eviction rule by type id

    virtual ~State() = default;
};

template <class Base> class Recording : public Base, public State {
public:
    using TickHook = std::function<u32(Recording& self, u32 tick)>;
    using PrimitiveHook = std::function<s64(Recording& self, StackFrame* frame, s16 opcode, const s16* operands)>;

    explicit Recording(ObjectType* type = nullptr, ObjectModuleImpl* module = nullptr)
        requires std::is_same_v<Base, WorldObjectImpl>
        : WorldObjectImpl(type, module)
    {
        Count(type);
    }
    Recording(ObjectType* type, ObjectModuleImpl* module)
        requires(!std::is_same_v<Base, WorldObjectImpl>)
        : WorldObjectImpl(type, module), Base(type, module)
    {
        Count(type);
    }
    Recording(ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module)
        : WorldObjectImpl(type, module), Base(type, MultiTileFacetOf(lead), module)
    {
        Count(type);
    }
    ~Recording() override
    {
        if (mCounted)
            --sLiveCount;
    }

    TickHook      onTick;
    PrimitiveHook onPrimitive;

    // Puts the object at a fine point without placing it: x is the second coordinate, y the first.
    void SetFinePosition(s32 x, s32 y) { *WorldObjectImpl::GetPosition() = {y, x}; }
    // Appends a container slot of that kind holding that object (0: empty), after the carry record.
    void AddSlot(s32 kind, s16 occupant)
    {
        if (this->mContainerSlots.empty())
            this->mContainerSlots.emplace_back();
        BalloonRecordC slot;
        slot.kind = kind;
        slot.occupant = occupant;
        this->mContainerSlots.push_back(slot);
    }
    void ClearSlots() { this->mContainerSlots.clear(); }

    // ---- The tree runner ----
    s32 RunTick(u32 tick) override
    {
        ticks.push_back(tick);
        if (onTick)
            return s32(onTick(*this, tick));
        return this->GetFrameCount() > 0 || !this->IsIdle() ? Base::RunTick(tick) : 1;
    }
    s64 ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) override
    {
        primitivesRun.push_back(opcode);
        return onPrimitive ? onPrimitive(*this, frame, opcode, operands) : TreeRunner::kResultTrue;
    }
    void ReportTreeError(s16 code) override
    {
        ++treeErrorReports;
        Base::ReportTreeError(code);
    }
    void ReportTreeAssert() override
    {
        ++treeAssertReports;
        Base::ReportTreeAssert();
    }
    s32 GetDebugName(char* out, s32 capacity) override
    {
        FixedString name(out, capacity);
        if (!debugName.empty()) {
            name.Assign(debugName.c_str());
        } else {
            name.Assign("object ");
            name.AppendInt(WorldObjectImpl::GetObjectId());
        }
        return s32(name.Length());
    }

    // ---- Life cycle and notifications ----
    void Restart(s32 mode) override
    {
        restarts.push_back(mode);
        State::log.push_back("Restart " + std::to_string(mode));
        if (mode == 0)
            this->ResetToTree(mainTreeSource, mainTree);
    }
    void InitAfterCreate() override
    {
        State::log.push_back("InitAfterCreate");
        Base::InitAfterCreate();
    }
    void ResetState(bool tickNow) override { State::log.push_back(std::string("ResetState ") + (tickNow ? "1" : "0")); }
    void AfterLoad(s32 version, bool flag) override
    {
        State::log.push_back("AfterLoad " + std::to_string(version) + " " + (flag ? "1" : "0"));
    }
    void BeforeSave() override { State::log.push_back("BeforeSave"); }
    void StampCreationDate() override { State::log.push_back("StampCreationDate"); }
    void RestartOccupants() override
    {
        State::log.push_back("RestartOccupants");
        Base::RestartOccupants();
    }
    void RemoveFromWorld() override
    {
        State::log.push_back("RemoveFromWorld");
        Base::RemoveFromWorld();
    }
    void ForgetObject(s16 id) override
    {
        forgotten.push_back(id);
        WorldObjectImpl::ForgetObject(id);
    }
    void UpdateValueAndAge() override { ++dailyUpdates; }
    void RefreshAgainstRooms() override { State::log.push_back("RefreshAgainstRooms"); }
    void RefreshTile() override { State::log.push_back("RefreshTile"); }
    void ResetRunnerState() override { State::log.push_back("ResetRunnerState"); }
    bool RunEventTree(s32 event, s16 stackObject, s16* arguments) override
    {
        State::log.push_back("RunEventTree " + std::to_string(event));
        return Base::RunEventTree(event, stackObject, arguments);
    }
    bool RunTreeFromSource(TreeSource* source, s16 stackObject, const char* name, s16* arguments) override
    {
        auto found = name ? trees.find(name) : trees.end();
        if (found == trees.end())
            return Base::RunTreeFromSource(source, stackObject, name, arguments);
        treeRuns.emplace_back(found->second, arguments ? arguments[0] : 0);
        return true;
    }

    // ---- Answers a test sets ----
    s16 GetTypeAttribute(s32 n) override
    {
        if (n >= 0 && n < 32 && (typeAttributeBits & (1u << n)) != 0)
            return 1;
        return Base::GetTypeAttribute(n);
    }
    s16 GetTypeDefinitionWord69() const override
    {
        return catalogCategory != 0 ? catalogCategory : Base::GetTypeDefinitionWord69();
    }
    InteractionTableView* GetTypeExtraResource() override
    {
        return interactionTable ? interactionTable : Base::GetTypeExtraResource();
    }
    u16 GetRoomAtFinePoint(const FinePoint&, s32) override { return placeRoom; }
    s32 GetEvictionRule() override
    {
        ObjectType* type = WorldObjectImpl::GetObjectType();
        auto found = type ? sEvictionRules.find(type->GetTypeId()) : sEvictionRules.end();
        return found != sEvictionRules.end() ? found->second : WorldObjectImpl::kEvictionOther;
    }
    s32 GetGuardValue() override { return guardValue; }
    s32 GetKindValue() override { return kindValue; }
    s32 GetValueByNumber(s32 number) override
    {
        auto found = values.find(number);
        return found != values.end() ? found->second : 0;
    }
    Action* GetCurrentAction() override { return currentAction; }
    bool IsVisitor() override { return visitor; }
    TreeContext* GetTreeContext() override { return treeContext; }

private:
    void Count(ObjectType* type)
    {
        mCounted = type != nullptr;
        if (mCounted)
            ++sLiveCount;
    }

    bool mCounted = false;
};

// An interaction table that holds nothing but its number of entries.
class CountedInteractions : public InteractionTableView {
public:
    explicit CountedInteractions(u32 count) : count(count) {}
    u32 CountInteractions() const override { return count; }
    u32 count;
};

using RecordingObject = Recording<WorldObjectImpl>;
// A recording person also writes down the objects the module's restart notices name and the deleted objects
// it is told of, and starts directable by both players (player mask 3), as the members of the player's
// household are.
class RecordingPerson : public Recording<Person> {
public:
    explicit RecordingPerson(ObjectType* type = nullptr, ObjectModuleImpl* module = nullptr)
        : WorldObjectImpl(type, module), Recording<Person>(type, module)
    {
        SetPersonData(Person::kFieldPlayerMask, 3);
    }
    using Recording<Person>::Restart;
    void Restart(WorldObjectImpl* object) override
    {
        restartedFor.push_back(object);
        Person::Restart(object);
    }
    void ForgetObjectHistory(WorldObjectImpl* deleted) override { forgotHistory.push_back(deleted); }

    std::vector<WorldObjectImpl*> restartedFor;
    std::vector<WorldObjectImpl*> forgotHistory;
};
using RecordingPart = Recording<MultiTileWorldObject>;
using RecordingDoor = Recording<Door>;

// The recording part of an object, or null when it has none.
inline State* Recorded(WorldObjectImpl* object) { return dynamic_cast<State*>(object); }

// Has the object module make recording objects of every class (or, after `RemoveMakers`, its own).
inline void InstallMakers()
{
    ObjectModuleImpl::ObjectMakers makers;
    makers.generic = [](ObjectType* type, ObjectModuleImpl* module) -> WorldObjectImpl* {
        return new RecordingObject(type, module);
    };
    makers.person = [](ObjectType* type, ObjectModuleImpl* module) -> WorldObjectImpl* {
        return new RecordingPerson(type, module);
    };
    makers.multiTile = [](ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module) -> WorldObjectImpl* {
        return new RecordingPart(type, lead, module);
    };
    makers.door = [](ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module) -> WorldObjectImpl* {
        return new RecordingDoor(type, lead, module);
    };
    ObjectModuleImpl::SetObjectMakers(makers);
}

inline void RemoveMakers() { ObjectModuleImpl::SetObjectMakers(ObjectModuleImpl::ObjectMakers{}); }

} // namespace recording

using recording::RecordingDoor;
using recording::RecordingObject;
using recording::RecordingPart;
using recording::RecordingPerson;

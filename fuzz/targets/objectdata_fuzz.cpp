// Object data: a "KinsObjects" quick-data image and a behaviour-tree set read by the object database
// (ResFile records, definitions, names, tuning records), then every reader of prepared data over them: the
// quick-data resource files' names and string lists, 'BHAV' trees by key and position with their headers and
// nodes, constant lists and string tables (also through each source's resource cache), definitions from the
// prepared tables and function-table records; interaction tables with their entries, motives and names, id
// tables (with the records of their items), the animation id lookups and catalogue texts, and each type's own
// tables (interaction table, table views, catalogue texts through its group lead).
#include <cstring>
#include "../../tests/game/support/fake_person.h"
#include "../../tests/game/support/interaction_builders.h"
#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "data/e_rquilltreeset.h"
#include "fuzz_resources.h"
#include "foundation/fixedstring.h"
#include "fuzz_target.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/behaviortree.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/quickdataresfile.h"
#include "simulator/objectdata/stringtable.h"
#include "simulator/objectdata/typemapset.h"
#include "text/e_crc.h"

#include <vector>

namespace {

// The number of sources comes from the input's image, so Input reads at most this many by position
// and then one position more.
constexpr u32 kMaxSources = 64;
// Counts are taken from input bytes, so index walks stop at 64 to keep one input from running long
// on a huge count.
constexpr u32 kMaxProbes = 64;

// The sets and their readers have to be ready before Input runs, because Input enters its
// resources into these two sets.
void SetUp()
{
    gQuickDataSet.Init("quickdatas");
    gQuillTreeSetSet.Init("quilltreesets");
    ERQuickData::InstallReader();
    ERQuillTreeSet::InstallReader();
    // Resources the input does not make are asked of the loader, which finds no index and answers none.
    fuzz::PutDiscFile("DATA/INDEX.IND", nullptr, 0);
    gResourceLoader->Start();
}

// Walks the source's trees by position and then asks for two by key. One tree object serves each
// load, so what the getters answer belongs to the latest load; the reference taken here is given
// back at the end.
void ReadTrees(u32 source)
{
    SetBehavTree* tree = new SetBehavTree();
    if (!tree)
        return;
    tree->AddRef();
    for (u32 position = 0; position < kMaxProbes; ++position) {
        // A failed load at position 0 does not end the walk, so the getters also run on a tree
        // that did not load. From position 1 on, the first failure ends it.
        if (!tree->LoadAt(source, position) && position > 0)
            break;
        const s16 count = tree->GetNodeCount();
        tree->GetArgumentCount();
        tree->GetLocalCount();
        tree->GetVersionByte();
        // Writing each byte into a volatile keeps the compiler from dropping the reads, so a node
        // pointer that leaves the data is really followed.
        volatile u8 sink = 0;
        // Probes one index below and one above the valid range: a count of 3 gives -1, 0, 1, 2, 3.
        // The count is signed, so with -5 the loop does not run.
        for (s32 n = -1; n <= count && n < s32(kMaxProbes); ++n)
            if (const u8* node = tree->GetNode(n))
                for (u32 b = 0; b < ResBehavTree::kNodeBytes; ++b)
                    sink = sink ^ node[b];
        // The last node may only be handed out if the data holds the header and 12 bytes per node:
        // 3 nodes need 36 bytes after the header. A negative count is taken as 0, so it cannot
        // turn into a huge size.
        if (tree->GetData() && tree->GetDataBytes() < ResBehavTree::kHeaderBytes + u64(count > 0 ? count : 0) * 12 &&
            count > 0 && tree->GetNode(count - 1))
            fuzz::Fail("a node beyond the tree's data was handed out");
    }
    // Keys 4096 and 4097 are ones the seeds' tree set holds. The results are ignored, since an
    // input may lack either tree.
    tree->LoadShared({source, 4096});
    tree->Load({source, 4097});
    tree->Release();
}

// Calls the getters on one table entry and folds most of the values into a volatile sum so the
// reads stay. The values may be anything; the one thing checked is that each motive below the
// limit has an advertisement.
void ReadInteraction(Interaction& interaction)
{
    volatile s32 sink = interaction.GetInteractionId() + interaction.GetTestTree() + interaction.GetSecondTree() +
                        interaction.GetLinkedIndex() + interaction.GetFollowUpId() + interaction.GetAutonomy();
    sink = sink + s32(interaction.GetFlags() + interaction.IsHidden() + interaction.GetAttenuationCode());
    // The bound is inclusive, so the last pass asks for a bit number one beyond the flags.
    for (u32 bit = 0; bit <= Interaction::kFlagBits; ++bit)
        sink = sink + s32(interaction.GetFlag(bit));
    // The attenuations are stored floats of any value: read them without converting to an integer.
    const f32 attenuations[2] = {interaction.GetAttenuation(0), interaction.GetAttenuation(1)};
    u32 bits[2];
    // Converting a NaN or an out-of-range float to an integer is undefined in C++, while copying
    // its bytes works for any value. The 8 bytes copied cover both floats.
    std::memcpy(bits, attenuations, sizeof bits);
    sink = sink + s32(bits[0] & 0xFF) + s32(bits[1] & 0xFF);
    u32 a = 0, b = 0, c = 0, d = 0;
    interaction.GetPackedPair(&a, &b);
    interaction.GetPackedQuad(&a, &b, &c, &d);
    const PreparedWideText name = interaction.GetName();
    // Also asks for the position just after the last character: a length of 4 probes 0 to 4.
    for (u32 i = 0; i <= name.length && i < kMaxProbes; ++i)
        sink = sink + name.At(i);
    // The extra pass at kMotiveCount asks for a motive that does not exist. A null answer is
    // accepted there and nowhere below it.
    for (u32 i = 0; i <= Interaction::kMotiveCount; ++i) {
        sink = sink + interaction.GetMotiveSpan(i) + interaction.GetMotiveLow(i) + interaction.GetMotiveFirst(i);
        if (MotiveAd* motive = interaction.GetMotive(i))
            sink = sink + motive->GetHigh() + motive->GetFirst();
        else if (i < Interaction::kMotiveCount)
            fuzz::Fail("an interaction has no advertisement for a motive below 16");
    }
    // Copies the entry into a counted record and drops it at once, so CopyFrom also meets entries
    // with arbitrary contents.
    InteractionRecord* record = new InteractionRecord();
    if (record) {
        record->AddRef();
        record->CopyFrom(interaction);
        record->Release();
    }
}

// Loads several table ids into one view and reads each that loads. Ids 3 and 7 are those the seeds
// write; the others include both a negative id and the largest signed one.
void ReadInteractions(u32 source)
{
    InteractionTableView* table = new InteractionTableView();
    if (!table)
        return;
    table->AddRef();
    for (s16 id : {s16(0), s16(1), s16(3), s16(7), s16(9), s16(-1), s16(0x7FFF)}) {
        if (table->LoadFromSource(source, id) != 0)
            continue;
        const u32 count = table->CountInteractions();
        table->GetTableId();
        table->GetSecondNumber();
        table->GetCommonTestTree();
        // For a table of 2 this asks for -1, 0, 1 and 2: 0 and 1 must answer an entry, -1 and 2
        // must answer null.
        for (s32 i = -1; i <= s32(count) && i < s32(kMaxProbes); ++i) {
            Interaction* interaction = table->GetInteraction(i);
            if ((interaction != nullptr) != (i >= 0 && u32(i) < count))
                fuzz::Fail("an interaction index is answered outside the table");
            if (interaction) {
                ReadInteraction(*interaction);
                // Looks the entry up again by its own id and trees. The answers are not compared
                // with it, as an input may repeat an id or a pair of trees.
                table->FindInteraction(interaction->GetInteractionId());
                table->FindInteractionByTrees(interaction->GetTestTree(), interaction->GetSecondTree());
            }
            // Runs for the out-of-range indices too, so the link lookup has to cope with an index
            // that has no entry.
            table->GetLinkedInteraction(i);
        }
        table->FindInteraction(-1);
    }
    table->Release();
}

// Reads id tables straight from the source, then the catalogue texts of the first type that
// belongs to it.
void ReadIdTables(ObjectDatabase& db, u32 source)
{
    TableView* view = TableView::Create();
    if (view) {
        for (s16 id : {s16(128), s16(129), s16(131), s16(150), s16(156), s16(402), s16(-1)})
            if (view->Load(s32(source), id) == 0)
                for (s32 i = -1; i <= s32(view->Count()) && i < s32(kMaxProbes); ++i) {
                    // The same item is fetched in two ways that must agree. A null record counts
                    // as 0, so an index without a record must also give the value 0.
                    const u32 value = view->GetAt(i);
                    // The camera shots hand out the item itself: its first word is the value.
                    const u8* item = view->GetRecordAt(i);
                    if ((item ? EBE::Read32(item) : 0u) != value)
                        fuzz::Fail("a table item's record does not start with its value");
                }
        TableView::Destroy(view);
    }
    for (ObjectType* type = db.GetNextType(nullptr); type; type = db.GetNextType(type)) {
        // Types of other sources are passed over, and the break below ends the walk after the
        // first match.
        if (type->GetOwnIndex() != s32(source))
            continue;
        CatalogText text;
        // Keys 12 and -4 are in the seeds' catalogue. Once a key loads, all three texts must be
        // non-null, even where a text is empty.
        for (s32 key : {0, 12, -4, 0x7FFFFFFF})
            if (text.Load(type, key, 0) == 0)
                for (const PreparedWideText& t : {text.GetName(), text.GetText(), text.GetExtraText()})
                    if (t.IsNull())
                        fuzz::Fail("a catalogue text is missing after a load");
        break;
    }
}

// The query below is a plain function with no context argument, so ReadTypeTables passes it the
// current type through this variable. Null means that no table is answered.
ObjectType* gLookupType = nullptr;

TableView* TypeTableOf(WorldObjectImpl*, s32 kind) { return gLookupType ? gLookupType->GetTableView(kind) : nullptr; }

// Every table a type makes on request, read through, then given back as the graphics unload would.
void ReadTypeTables(ObjectDatabase& db, ObjectType& type)
{
    volatile u32 sink = 0;
    if (InteractionTableView* table = type.GetInteractionTable()) {
        const u32 count = table->CountInteractions();
        for (s32 i = 0; i < s32(count) && i < s32(kMaxProbes); ++i)
            if (Interaction* interaction = table->GetInteraction(i))
                sink = sink + u32(interaction->GetInteractionId());
    }
    for (s32 kind = 128; kind <= 133; ++kind)
        if (TableView* view = type.GetTableView(kind))
            for (s32 i = -1; i <= s32(view->Count()) && i < s32(kMaxProbes); ++i)
                sink = sink + view->GetAt(i);
    for (const PreparedWideText& t : {type.GetCatalogName(), type.GetCatalogText(), type.GetCatalogExtraText()})
        if (t.IsNull())
            fuzz::Fail("a type's catalogue text is missing");
    // The object-and-actor lookup over this type's tables, each table choice once.
    gLookupType = &type;
    // The query stays installed just for the lookups below. It and gLookupType are cleared before
    // the type's graphics are unloaded, so no later lookup reaches this type through them.
    AnimationIdTable::SetTypeTableQuery(&TypeTableOf);
    // Stands for an object by address alone. TypeTableOf ignores its object argument, and the same
    // pointer goes to SetCurrentAction and the lookup; it must not be read as a real
    // WorldObjectImpl.
    static int objectPlace;
    WorldObjectImpl* object = reinterpret_cast<WorldObjectImpl*>(&objectPlace);
    objtest::InstallFakePersonQueries();
    objtest::FakePerson actor, other;
    other.category = 1;
    // Two actor categories with and without the target make four lookups, each with its output
    // reset to 0.
    for (s32 category : {1, 2})
        for (u32 useTarget : {0u, 1u}) {
            actor.category = category;
            actor.SetCurrentAction(object, 2, &other);
            u32 out = 0;
            // The low three bits of the sum give an index from 0 to 7 that depends on the tables
            // just read. A result of 1 must come with a nonzero id.
            if (AnimationIdTable::FindForObjectAndActor(object, actor.AsPerson(), s32(sink & 7), useTarget, &out) == 1 && out == 0)
                fuzz::Fail("the object-and-actor lookup succeeded without an id");
        }
    AnimationIdTable::SetTypeTableQuery(nullptr);
    gLookupType = nullptr;
    db.UnloadTypeGraphics(&type);
}

// Runs the animation lookups between Init and Shutdown, while Input's database still exists.
// Return codes and ids are ignored, so what is tested is that any index can be asked for.
void ReadAnimationIds()
{
    AnimationIdTable::Init();
    const s16 frame[] = {3, -1, 200};   // a calling frame's arguments
    objtest::InstallFakePersonQueries();
    objtest::FakePerson person;
    for (s32 index : {-1, 0, 1, 2, 5, 100}) {
        u32 out = 0;
        AnimationIdTable::FindGlob(nullptr, index, &out);
        AnimationIdTable::FindPers(nullptr, index, &out);
        AnimationIdTable::FindMisc(nullptr, index, &out);
        for (s32 category = 1; category <= 5; ++category) {
            person.category = category;
            // Index -1 becomes 0xFFFFFFFF here and so counts as odd, like 1 and 5.
            person.secondBit = (u32(index) & 1) != 0;
            person.field64 = s16(category & 1);
            AnimationIdTable::FindForPerson(person.AsPerson(), index, &out);
        }
        // Tries five kinds of reference for each index. The last field is index & 4: 4 for -1, 5
        // and 100, and 0 for 0, 1 and 2.
        for (u8 kind = 0; kind < 5; ++kind)
            AnimationIdTable::FindByReference(nullptr, frame, 3, {s16(index), kind, u8(index & 4)}, &out);
    }
    AnimationIdTable::Shutdown();
}

// Runs the readers over one source. Input also passes positions that have no source, so each
// lookup here must be able to fail; 0xFFFFFFFF becomes -1 where the index is signed.
void ReadSource(ObjectDatabase& db, u32 source)
{
    ReadInteractions(source);
    ReadIdTables(db, source);
    if (QuickDataResFile* file = db.GetResFile(s32(source))) {
        char buffer[64];
        FixedString text(buffer, sizeof(buffer));
        file->GetPath(text);
        for (u16 id = 0; id < 8; ++id)
            for (u32 index = 0; index < 4; ++index)
                file->GetString(text, id, index);
    }
    TableBcon* bcon = new TableBcon();
    if (bcon) {
        bcon->AddRef();
        // LoadAt comes first in the condition, so it runs at position 0 as well, but a failure
        // there still lets the inner loop read the unloaded object.
        for (u32 position = 0; position < kMaxProbes && (bcon->LoadAt(source, position) || position == 0); ++position)
            for (u32 i = 0; i <= bcon->GetCount() && i < kMaxProbes; ++i)
                bcon->GetValue(i);
        bcon->Load({source, 4});
        bcon->Release();
    }
    ObjectFunctionTable* functions = ObjectFunctionTable::Create();
    if (functions) {
        functions->AddRef();
        // Ids 1 and 128 are in the seeds; the last two lie on either side of the sign bit.
        for (u32 id : {0u, 1u, 5u, 128u, 0x80000000u, 0x7FFFFFFFu})
            if (functions->Load(source, id) == 0)
                functions->GetSecondTree(29);
        functions->Release();
    }
    // The source's resource cache, asked for more ids than it holds, so that its entries are reloaded.
    if (TypeMapSet* cache = db.GetResFileCache(s32(source))) {
        volatile size_t sink = 0;
        // Id 3 returns after four other ids have been asked for. Tables from the cache are used
        // only within their own pass, since a later request may replace them.
        for (u16 id : {u16(3), u16(10), u16(4), u16(9), u16(0), u16(3), u16(11), u16(0xFFFF)}) {
            // strlen reads each text up to its terminator, so a string that does not end inside
            // its data leads to a read beyond it.
            if (StringTable* strings = cache->GetStrings(id))
                for (u32 i = 0; i <= strings->GetStringCount() && i < kMaxProbes; ++i)
                    if (const char* text = strings->GetString(i))
                        sink = sink + std::strlen(text);
            if (QdBcon* constants = cache->GetConstants(id))
                for (u32 i = 0; i <= constants->GetCount() && i < kMaxProbes; ++i)
                    sink = sink + size_t(constants->GetValue(i));
        }
        char buffer[16];
        FixedString text(buffer, sizeof(buffer));
        db.GetSetString(s32(source), text, 10, 1);
    }
    ObjectDefinition definition;
    for (s16 id : {s16(0), s16(1), s16(128), s16(-1)})
        definition.LoadFromTable(source, id);
    ReadTrees(source);
}

// Splits the input into the object image and the tree set, enters both along with a fixed
// CreateAKin image, and runs the readers over a database built on them. Everything is torn down at
// the end, so the next input can use the same ids.
void Input(const u8* data, size_t size)
{
    std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 2);
    const u32 kinsId = ECrc32::OfIdentifier("KinsObjects");
    const u32 cakId = ECrc32::OfIdentifier("CreateAKin");
    ERQuickData* kins = fuzz::Enter<ERQuickData>(gQuickDataSet, parts[0], kinsId);
    ERQuickData* cak = fuzz::Enter<ERQuickData>(gQuickDataSet,
                                          quicktest::Resource(objtest::CreateAKinImage({"maid", "mailman"})), cakId);
    // The id equals the treeSetId the seeds give their second source, which is how that source's
    // trees are found.
    ERQuillTreeSet* trees = fuzz::Enter<ERQuillTreeSet>(gQuillTreeSetSet, parts[1], 0x5EEDBEEF);

    ObjectDatabase* db = ObjectDatabase::Create();
    gObjectDatabase = db;
    db->Init("./", 0);
    // Lookups move types to the front of their chains, so the ids are gathered before they are looked up.
    std::vector<u32> ids;
    for (ObjectType* type = db->GetNextType(nullptr); type; type = db->GetNextType(type))
        ids.push_back(type->GetTypeId());
    for (u32 id : ids) {
        ObjectType* type = db->FindTypeById(id);
        if (type == nullptr)
            fuzz::Fail("a type of the table is not found by its id");
        db->GetGraphicsRecordId(id);
        if (type)
            ReadTypeTables(*db, *type);
    }
    // Comes after the last type has been read, because the tables handed out by the types are
    // given back here.
    db->ReleaseTypeTables();
    db->GetRumbleData("heavy");
    db->GetCameraBloomData("light");
    db->GetCameraBlurData("x");
    const u32 sources = db->GetResFileCount() < kMaxSources ? db->GetResFileCount() : kMaxSources;
    // The bound is inclusive: 2 sources are read as 0, 1 and 2, the last being absent. With 100
    // sources the walk covers 0 to 64.
    for (u32 s = 0; s <= sources; ++s)
        ReadSource(*db, s);
    ReadSource(*db, 0xFFFFFFFFu);
    ReadAnimationIds();
    // The database goes first because it reads from the resources; they are released next, and the
    // sets are purged last.
    ObjectDatabase::Destroy(db);
    gObjectDatabase = nullptr;

    for (EResource* r : {static_cast<EResource*>(kins), static_cast<EResource*>(cak), static_cast<EResource*>(trees)})
        if (r)
            r->Release();
    gQuickDataSet.PurgeAll();
    gQuillTreeSetSet.PurgeAll();
}

// Builds three inputs from one description that is changed between them, so each change carries
// over unless it is undone. Join frames the image and the trees the way Input splits them.
void Seeds(const fuzz::Seeds& out)
{
    objtest::Kins kins;
    kins.sources.resize(2);
    kins.sources[0].definitions = {{0x11110005, 1, 4}, {0x22220005, 2, 4}};
    kins.sources[0].definitions[1].graphics = true;
    kins.sources[1].definitions = {{0x7FD96B54, 128, 2, 0, 12}};
    kins.sources[1].treeSetId = 0x5EEDBEEF;
    kins.sources[1].semiGlobal = 0;
    // One of the two names in the CreateAKin image that Input enters.
    kins.sources[1].npc = "maid";
    kins.sources[1].constants = {{0x00010004, {7, -3, 12}}, {0x00010009, {}}};
    kins.sources[1].functions = {{1, {11, 12}}, {128, {55}}};
    kins.sources[1].strings = {{3, {"three"}}, {10, {"ten", "", "x"}}};
    kins.sources[1].extra = [](quicktest::Area& image, u32 record) {
        objtest::EntrySpec eat;
        eat.id = 10;
        eat.code = 3;
        eat.flags = 0xC1;
        eat.linked = 1;
        eat.name = u"!Eat";
        eat.motives = {{0, 0, 0, 5}, {7, 10, 20, 3}};
        objtest::EntrySpec sit;
        sit.id = 20;
        sit.attenuation = 0.5f;
        sit.linked = 7;
        // Table 3 has two entries, whose linked values are 1, within the table, and 7, beyond it.
        // Table 7 is empty, so ReadInteractions asks it for -1 and 0 and must get null for both.
        objtest::AddInteractions(image, record, {{3, 1, 4200, {eat, sit}}, {7, 0, 0, {}}});
        objtest::AddIdTables(image, record, {{129, {1u, std::nullopt}}, {131, {}}});
        objtest::AddCatalog(image, record, {{-4, {u"a", u"", u"b"}}, {12, {u"Chair", u"Sit", u"Cheap"}}});
    };
    // The person type reads interaction table 3 and catalogue key 12 of its own source.
    kins.sources[1].definitions[0].halves = {{14, 3}, {82, 12}};
    kins.sources[0].definitions[0].halves = {{14, 7}, {20, 4}, {22, 0xFFFF}};
    kins.sources[0].definitions[1].halves = {{14, 0xFFFF}, {20, 4}, {22, 1}};
    const fuzz::Bytes image = quicktest::Resource(objtest::KinsImage(kins));
    // ReadTrees asks for 4096 and 4097 by key; 4098 is reached by its position.
    const fuzz::Bytes trees = objtest::TreeSet({{4096, objtest::Tree(0x8000, 1, 9, 9, 0, 1)},
                                                {4097, objtest::Tree(0x8001, 3, 7, 2, 0x103, 2)},
                                                {4098, objtest::Tree(0x0010, 2, 7, 9, 0, 2)}});
    out.Add("two-sources", fuzz::Join({image, trees}));
    kins.resFileNames = false;
    out.Add("no-names", fuzz::Join({quicktest::Resource(objtest::KinsImage(kins)), trees}));
    // The animation tables live in the global source, which position 0 never is.
    kins.resFileNames = true;
    // The copy repeats the type ids of source 0, so this seed also covers a table in which two
    // types share an id.
    kins.sources.push_back(kins.sources[0]);
    kins.sources[2].extra = [](quicktest::Area& image, u32 record) {
        objtest::AddIdTables(image, record, {{128, {5u, std::nullopt, 6u}}, {150, {1u}}, {156, {2u, 3u}},
                                             {179, {std::nullopt, 4u}}});
    };
    kins.global = 2;
    out.Add("animation-tables", fuzz::Join({quicktest::Resource(objtest::KinsImage(kins)), trees}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};

// Storable object graphs: the object count, class groups, bodies with their 0xB7 markers and the root
// index, read from a storable stream and from a file stream, with every field reader a body may use.
#include <set>
#include <string>

#include "containers/e_growvector.h"
#include "containers/e_hashtable.h"
#include "containers/e_list.h"
#include "fuzz_graphs.h"
#include "fuzz_target.h"
#include "io/e_storable.h"
#include "math/e_transformtable.h"

namespace {

// Every object a read makes, so that each input ends with none left whatever the reader did with them (a
// graph whose root index is bad leaves its objects to no one, by design).
std::set<EStorable*> gLive;

// The plain storable a graph may hold, made so that it too is counted.
class CountedStorable : public EStorable {
public:
    CountedStorable() { gLive.insert(this); }
    ~CountedStorable() override { gLive.erase(this); }
};

EStorable* CreateCountedStorable() { return new CountedStorable(); }

} // namespace

// A node with a tag and up to four references: u32 tag, u32 count, the references.
class FuzzNode : public EStorable {
    E_STORABLE_DECLARE(FuzzNode)

public:
    FuzzNode() { gLive.insert(this); }
    ~FuzzNode() override { gLive.erase(this); }
    void Write(EStorableStream& s) const override
    {
        s.WriteBE32(tag);
        s.WriteBE32(count);
        for (u32 i = 0; i < count; ++i)
            s.WriteObjectRef(refs[i]);
    }
    void Read(EStorableStream& s) override { ReadFields(s); }
    void ReadFromFile(EStream& s) override { ReadFields(s); }

    u32        tag = 0;
    u32        count = 0;
    EStorable* refs[4] = {};

private:
    template <class Stream> void ReadFields(Stream& s)
    {
        s.ReadBE32(tag);
        s.ReadBE32(count);
        if (count > 4)
            count = 4;
        for (u32 i = 0; i < count; ++i)
            s.ReadObjectRef(refs[i]);
    }
};

// A class one level further down, so that graphs hold an ancestor with objects of its own.
class FuzzLeaf : public FuzzNode {
    E_STORABLE_DECLARE(FuzzLeaf)
};

// A class with every container and text field, and an embedded node.
class FuzzHolder : public EStorable {
    E_STORABLE_DECLARE(FuzzHolder)

public:
    FuzzHolder() : refs(3), values(5) { gLive.insert(this); }
    ~FuzzHolder() override { gLive.erase(this); }
    void Write(EStorableStream& s) const override
    {
        s.WriteRefTable(refs);
        s.WriteValueTable(values);
        s.WriteRefList(list);
        s.WriteRefVector(vector);
        s.WriteCString(text);
        s.WriteWString(wide);
        s.WriteTransformTable(table);
        s.WriteEmbedded(embedded);
        s.WriteVector3Scalar(point, scalar);
    }
    void Read(EStorableStream& s) override
    {
        s.ReadRefTable(refs);
        s.ReadValueTable(values);
        s.ReadRefList(list);
        s.ReadRefVector(vector);
        s.ReadCString(text, sizeof text);
        s.ReadWString(wide, sizeof wide / sizeof wide[0]);
        s.ReadTransformTable(table);
        s.ReadEmbedded(embedded);
        s.ReadVector3Scalar(point, scalar);
    }
    void ReadFromFile(EStream& s) override
    {
        s.ReadRefTable(refs);
        s.ReadValueTable(values);
        s.ReadEmbedded(embedded);
    }

    EHashTable          refs;
    EHashTable          values;
    EList               list;
    EVector<EStorable*> vector;
    char                text[12] = "holder";
    u16                 wide[8] = {'w', 'i', 'd', 'e', 0};
    ETransformTable     table;
    FuzzNode            embedded;
    f32                 point[3] = {1.5f, -2.0f, 0.25f};
    f32                 scalar = 8.0f;
};

E_STORABLE_DEFINE(FuzzNode, EStorable, 3)
E_STORABLE_DEFINE(FuzzLeaf, FuzzNode, 5)
E_STORABLE_DEFINE(FuzzHolder, EStorable, 1)

namespace {

void DestroyAll()
{
    // An embedded node belongs to its holder: holders go first.
    while (!gLive.empty()) {
        EStorable* victim = *gLive.begin();
        for (EStorable* o : gLive)
            if (o->GetClassRecord() == &FuzzHolder::sClassRecord) {
                victim = o;
                break;
            }
        delete victim;
    }
}

// Graphs of the target's own classes: the engine's other registered classes read as unknown (objects of
// theirs could not be counted), the plain storable is made counted.
void SetUp()
{
    for (EClassRecord* r = EClassRecord::GetFirst(); r; r = r->next) {
        if (r == &EStorable::sClassRecord)
            r->create = CreateCountedStorable;
        else if (r != &FuzzNode::sClassRecord && r != &FuzzLeaf::sClassRecord && r != &FuzzHolder::sClassRecord)
            r->create = nullptr;
    }
}

void Input(const u8* data, size_t size)
{
    // The first byte picks the stream kind; the rest is the graph.
    EStorable* root = fuzz::ReadGraph(data, size);
    if (root && !gLive.count(root))
        fuzz::Fail("the root is not an object the read made");
    DestroyAll();
}

void Seeds(const fuzz::Seeds& out)
{
    FuzzNode* d = new FuzzNode();
    d->tag = 'D';
    FuzzLeaf* b = new FuzzLeaf();
    b->tag = 'B';
    b->refs[0] = d;
    b->count = 1;
    FuzzHolder* holder = new FuzzHolder();
    holder->refs.Set(7, uintptr_t(b));
    holder->values.Set(9, 0x1234);
    holder->vector.PushBack(d);
    holder->list.PushBack(uintptr_t(b));
    holder->embedded.tag = 'E';
    FuzzNode* a = new FuzzNode();
    a->tag = 'A';
    a->refs[0] = b;
    a->refs[1] = holder;
    a->refs[2] = a;   // a cycle
    a->count = 3;
    for (u8 kind : {0, 1}) {
        out.Add("graph-" + std::to_string(kind), fuzz::GraphInput(kind, a));
        out.Add("leaf-" + std::to_string(kind), fuzz::GraphInput(kind, b));
    }
    out.Add("null", {0, 0, 0, 0, 0});
    DestroyAll();
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};

// Behaviour trees run: the trees of the three files of an object type (private, semi-global, global), the
// objects' data and the trees they start with, all from the input, run by the interpreter and the primitives
// on a small lot (fuzz_lot.h: a person, two scripted generic objects, an object with a shared array and an
// object that offers interactions) for a few ticks, each object's tick bounded by the node limit (lowered to
// 2000 nodes to keep the inputs quick).
//
// Whatever the trees hold, every tick ends and the lot shuts down cleanly; a fault is a sanitizer report or
// a failed heap check.
//
// Input: four parts (fuzz::Split). Part 0, the lot: u8 tick count (taken modulo 8, plus 1), then for each of
// the five objects u16 start tree and u16 stack object (big-endian), then records of u8 object, u8 data field,
// u16 value to the end. Parts 1 to 3, the trees of the private, semi-global and global file: records of
// u16 tree id, u16 byte count and that many bytes of stored tree ('BHAV' data, named "tree<id>").
#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz_lot.h"

namespace {

using fuzz::kLotObjects;
using treetest::Node;
using treetest::Tree;

constexpr s32 kNodeLimit = 2000;       // the node limit of one object's tick (the game's option, lowered)
constexpr size_t kMaxTreeBytes = 4096;

void SetUp()
{
    fuzz::LotSetUp();
    number_prims_per_tick_before_error = kNodeLimit;
}

u16 Word(const fuzz::Bytes& bytes, size_t at)
{
    return at + 1 < bytes.size() ? u16(bytes[at] << 8 | bytes[at + 1]) : 0;
}

// The tree chunks of one file's part, each under the name the string tables use.
std::vector<treetest::TreeChunk> Chunks(const fuzz::Bytes& part)
{
    std::vector<treetest::TreeChunk> chunks;
    size_t at = 0;
    while (at + 4 <= part.size()) {
        const u16 id = Word(part, at);
        size_t length = Word(part, at + 2);
        at += 4;
        length = std::min({length, part.size() - at, kMaxTreeBytes});
        chunks.push_back({id, "tree" + std::to_string(id), fuzz::Bytes(part.begin() + ptrdiff_t(at),
                                                                           part.begin() + ptrdiff_t(at + length))});
        at += length;
    }
    return chunks;
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 4);
    const fuzz::Bytes& lot = parts[0];
    const fuzz::Bytes sets[3] = {treetest::TreeSetImageOfChunks(Chunks(parts[1])),
                                 treetest::TreeSetImageOfChunks(Chunks(parts[2])),
                                 treetest::TreeSetImageOfChunks(Chunks(parts[3]))};
    fuzz::Lot world(sets);
    size_t at = 1 + 4 * kLotObjects;
    for (; at + 4 <= lot.size(); at += 4)
        world.objects[lot[at] % kLotObjects]->SetObjectData(lot[at + 1], s16(Word(lot, at + 2)));
    for (s32 i = 0; i < kLotObjects; ++i) {
        WorldObjectImpl* object = world.objects[i];
        if (object->PushTree(world.Source(), nullptr, s16(Word(lot, 1 + 4 * size_t(i)))))
            object->GetTopFrame()->SetStackObject(s16(Word(lot, 3 + 4 * size_t(i))));
    }

    const u32 ticks = lot.empty() ? 1 : lot[0] % 8 + 1;
    for (u32 tick = 0; tick < ticks; ++tick) {
        world.Module().Tick(0);
        // Primitives may add objects (and kill them at the next tick): the scheduler walks the ids.
        for (s32 id = 1; id < 64; ++id)
            if (WorldObjectImpl* object = world.Module().GetObjectById(id))
                if (object->GetFrameCount() > 0 && object->GetErrorCode() == 0)
                    object->RunTick(tick);
    }
}

// ---- seeds -------------------------------------------------------------------------------------------------

fuzz::Bytes Chunked(const std::vector<Tree>& trees)
{
    treetest::BE out;
    for (const Tree& tree : trees) {
        const fuzz::Bytes bhav = tree.Bhav();
        out.u16v(tree.id).u16v(u16(bhav.size())).raw(bhav);
    }
    return out.bytes;
}

s16 Pair(u8 high, u8 low) { return s16(u16(high) << 8 | low); }

// A lot whose five objects start with those trees, working on those stack objects, for some ticks.
fuzz::Bytes Lot(u8 ticks, const std::vector<std::pair<u16, u16>>& starts,
                const std::vector<std::tuple<u8, u8, s16>>& fields = {})
{
    treetest::BE out;
    out.u8v(ticks);
    for (s32 i = 0; i < kLotObjects; ++i) {
        const auto start = size_t(i) < starts.size() ? starts[size_t(i)] : std::pair<u16, u16>{4096, 2};
        out.u16v(start.first).u16v(start.second);
    }
    for (const auto& field : fields)
        out.u8v(std::get<0>(field)).u8v(std::get<1>(field)).u16v(u16(std::get<2>(field)));
    return out.bytes;
}

void Seeds(const fuzz::Seeds& out)
{
    // The world's own trees (a loop, a refused opcode, an idle), and the trees the tables name.
    std::vector<Tree> own = optest::WorldTrees();
    own.push_back(Tree(4100, {Node(2, 1, 255, 0, 5, Pair(0, 5), Pair(25, 7)), Node(8, 254, 255, 0, 10, 0x0700)}));
    own.push_back(Tree(4101, {Node(200, 254, 255)}).Locals(2));
    own.push_back(Tree(4102, {Node(0, 254, 255, 1)}).Arguments(2));
    own.push_back(Tree(4103, {Node(4100, 254, 255)}));
    const std::vector<Tree> semi = {Tree(8200, {Node(2, 254, 255, 0, 1, Pair(0, 5), Pair(8, 7))})};
    const std::vector<Tree> global = {Tree(300, {Node(2, 254, 255, 1, 3, Pair(0, 2), Pair(7, 7))})};
    out.Add("world", fuzz::Join({Lot(3, {{4096, 2}, {4098, 1}, {4097, 1}, {4100, 3}, {4101, 1}}), Chunked(own),
                                 Chunked(semi), Chunked(global)}));

    // One tree a primitive: each opcode with operands the primitive tests use, then the same with other
    // scopes; the person runs the person's own opcodes, the generic objects the rest.
    const s16 patterns[][4] = {
        {0, 0, 0, 0},
        {1, 2, Pair(0, 5), Pair(7, 7)},
        {2, 1, Pair(0x80, 2), Pair(1, 3)},
        {4100, 1, Pair(1, 2), Pair(3, 0)},
        {Pair(fuzz::kTreeNames, 0), 0, Pair(1, 2), 0},
    };
    for (s16 opcode = 0; opcode < 68; ++opcode) {
        std::vector<Node> nodes;
        for (size_t p = 0; p < std::size(patterns); ++p) {
            const u8 next = p + 1 < std::size(patterns) ? u8(p + 1) : 254;
            nodes.push_back(Node(u16(opcode), next, next, patterns[p][0], patterns[p][1], patterns[p][2],
                                 patterns[p][3]));
        }
        std::vector<Tree> trees = own;
        trees.push_back(Tree(4200, nodes).Locals(4).Arguments(2));
        const u16 runner = 4200;
        const fuzz::Bytes lot = Lot(2, {{runner, 2}, {runner, 3}, {4096, 1}, {runner, 1}, {4096, 1}},
                                    {{1, 9, 1}, {2, 12, 4}, {3, 40, 0x400}});
        out.Add("opcode-" + std::to_string(opcode), fuzz::Join({lot, Chunked(trees), Chunked(semi), Chunked(global)}));
    }

    // A tree that calls itself: the node limit ends each tick.
    std::vector<Tree> loop = own;
    loop.push_back(Tree(4300, {Node(2, 1, 1, 0, 1, Pair(0, 3), Pair(8, 7)), Node(4300, 0, 0)}).Locals(1));
    out.Add("node-limit", fuzz::Join({Lot(2, {{4300, 2}, {4300, 1}}), Chunked(loop), Chunked(semi), Chunked(global)}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};

// Vector-UI movies: the check a movie image and its constant file pass before relocation, over exact-size
// copies of both files, and the image view's reads behind it. Whatever the files hold, the check reads
// nothing outside them, writes neither, and answers the same twice. A movie that passes has every stream
// relocated and unrelocated in place in console memory (a running player over JotHeap makes the values),
// twice: the second round gives back exactly the bytes of the first, and every value made goes again. Then
// the whole movie is relocated, linked (every import against one fixed exporting movie, relocated and linked
// once at start-up, whose bytes no input may change) and unrelocated, which must give back the bytes of the
// stream round but for the release differences of the format (record movie words, host handle words,
// label-hash words, the constant counter, negated indices made positive); linked, every stream runs once
// under the interpreter's bounds (with the opcodes built so far) and every script function it defined in
// level 0 is called once, each run and each call in a call state of its own, as the player makes them (what
// a stream leaves in the registers ends with its run); what the runs store in the player's lasting objects
// (the global object, the built-in classes, Math, Key, Stage) is put back as it was after them, and a drag
// they start is stopped. Last the
// movie goes the loader's way: loaded, delivered, its imports' movies asked for (and refused), then
// unloaded, which must hand the image back to the host with the same bytes and the imports' run-time words
// 0, and leave no record.
//
// Input: one byte whose low two bits place the image that many bytes past a multiple of 4, then the image
// and the constant file (fuzz::Split framing, two parts).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotCollector.h"
#include "JotNativeHash.h"
#include "JotNativeString.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotScriptFunction.h"
#include "JotMemoryPool.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotValue.h"
#include "fuzz_jot_host.h"
#include "fuzz_target.h"
#include "jot_movie_builder.h"
#include "jot_movie_source.h"
#include "jot_sample_movies.h"
#include "memory/e_heap.h"
#include "movie/JotImage.h"
#include "movie/JotLoadedFile.h"
#include "movie/JotMovieCheck.h"
#include "movie/JotRelocate.h"
#include "movie/JotStreamFixup.h"
#include "sdk_memory.h"

namespace {

void PutBE32(u8* at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = u8(v >> (24 - 8 * i));
}

// The exporting movie every input's imports link against: a shape, a button showing it, a font of it and a
// morph of it, exported under the names the seeds import (one export's index negated, as package start-up
// leaves it), relocated and linked once.
struct Exporter {
    u8*         image = nullptr;
    u32         size = 0;
    u32         movie = 0;
    fuzz::Bytes linked;
};
Exporter gExporter;

void MakeExporter()
{
    using namespace jotmovie;
    Movie m;
    Character shape;
    shape.type = 1;
    Character button;
    button.type = 4;
    button.buttonRecords = {ButtonRecord{1, 1, {1, 0, 0, 1, 0, 0}}};
    Character font;
    font.type = 3;
    font.glyphs = {1, 1};
    Character morph;
    morph.type = 8;
    morph.morphStart = 1;
    morph.morphEnd = 1;
    m.characters = {shape, button, font, morph};
    m.exports = {{"thing", 1}, {"card", 2}, {"font", 3}, {"morph", 4}, {"box", 1}};
    const MovieFiles files = WriteMovie(m);
    gExporter.size = u32(files.image.size());
    gExporter.image = static_cast<u8*>(JotAlloc(gExporter.size));
    std::memcpy(gExporter.image, files.image.data(), gExporter.size);
    gExporter.movie = files.at.movieRecord;
    const JotConstItems items = {files.constFile.data(), u32(files.constFile.size()), files.at.itemTable};
    JotRelocateMovie(gExporter.image, gExporter.size, gExporter.movie, items, 9);
    JotLinkMovie(gExporter.image, gExporter.size, gExporter.movie, 9, nullptr, nullptr);
    u32 exports = 0;
    JotImageView(gExporter.image, gExporter.size).Read32(gExporter.movie + JotLayout::kMovieExports, &exports);
    PutBE32(static_cast<u8*>(FromAddr32(exports)) + JotLayout::kExportSize * 3 + 4, u32(-4));
    gExporter.linked.assign(gExporter.image, gExporter.image + gExporter.size);
}

const u8* ExportingMovie(u32, void*) { return gExporter.image + gExporter.movie; }

// The loader's host: requests are kept until answered; released handles are counted.
std::vector<std::pair<std::string, JotLoadedFile*>> gRequests;
u32 gReleased = 0;
void RequestFile(const char* movie, JotLoadedFile* record) { gRequests.emplace_back(movie, record); }
void ReleaseFile(u32) { ++gReleased; }

void SetUp()
{
    gJotCallbacks = JotGameCallbacks{};
    gJotCallbacks.Alloc = fuzz::JotHostAlloc;
    gJotCallbacks.Free = fuzz::JotHostFree;
    gJotCallbacks.RequestFile = RequestFile;
    gJotCallbacks.ReleaseFile = ReleaseFile;
    JotInitMemory();
    JotInit(nullptr);
    MakeExporter();
}

void CollectStream(u32 stream, void* context) { static_cast<std::vector<u32>*>(context)->push_back(stream); }

// Relocates and unrelocates every stream of a sound movie, as the movie's relocation and release do.
void FixUpRound(u8* image, u32 size, const std::vector<u32>& streams, const JotConstItems& items)
{
    u32 counter = 0;
    for (u32 stream : streams)
        JotRelocateStream(image, size, stream, items, &counter);
    counter = 0;
    for (u32 stream : streams)
        JotUnrelocateStream(image, size, stream, &counter);
}

// Values go to free lists of their kind when they die: those cells go back to the pool here, so that the
// pool's live blocks count only what is alive. Values that only hold each other (a function kept in a local of
// the call that defined it, whose frame stack the function keeps as its closure) are the collector's: the
// player requests a collection when it unloads a level and runs it at the end of the next update, so one
// runs here first. It sweeps only collected kinds (objects, functions, frame stacks), never the strings and
// primitives relocation makes, so one of those left held still counts.
void DropFreeCells()
{
    gJotTempList->Flush();
    JotCollectGarbage();
    gJotTempList->Flush();
    JotPrimitive::FlushFreeLists();
    JotString::FlushFreeList();
}

// A signed word made positive, as unrelocation leaves it.
void Positive(const JotImageView& stored, u8* out, u32 at)
{
    u32 word = 0;
    if (stored.Read32(at, &word) && s32(word) < 0)
        PutBE32(out + at, u32(-s32(word)));
}

// The release differences of a checked stored image, applied to `out` (the same bytes after the stream
// round). The walk reads the stored image, whose words the check proved inside.
void ReleaseDifferences(const JotImageView& stored, const u8* constFile, u32 constSize, u8* out)
{
    using namespace JotLayout;
    u32 movie = 0, table = 0, count = 0, exports = 0, exportCount = 0;
    JotImageView(constFile, constSize).Read32(kConstMovieRecord, &movie);
    stored.Read32(movie + kMovieCharTable, &table);
    stored.Read32(movie + kMovieCharCount, &count);
    stored.Read32(movie + kMovieExports, &exports);
    stored.Read32(movie + kMovieExportCount, &exportCount);
    PutBE32(out + movie + kMovieConstCounter, 0);
    for (u32 e = 0; e < exportCount; ++e)
        Positive(stored, out, exports + kExportSize * e + 4);
    std::vector<u32> imported;
    u32 imports = 0, importCount = 0;
    stored.Read32(movie + kMovieImports, &imports);
    stored.Read32(movie + kMovieImportCount, &importCount);
    for (u32 i = 0; i < importCount; ++i) {
        u32 index = 0;
        stored.Read32(imports + kImportSize * i + 8, &index);
        imported.push_back(index);
        PutBE32(out + table + 4 * index, 0);
    }
    for (u32 i = 0; i < count; ++i) {
        u32 record = 0, type = 0;
        stored.Read32(table + 4 * i, &record);
        if (!record || std::find(imported.begin(), imported.end(), i) != imported.end())
            continue;
        stored.Read32(record, &type);
        PutBE32(out + record + kCharMovie, kJotReleasedMovieMarker);
        if (type == kShape)
            PutBE32(out + record + kShapeGeometry, i);
        if (type == kSound || type == kBitmap)
            PutBE32(out + record + 0x08, i);
        if (type != kSprite && type != kMovie)
            continue;
        PutBE32(out + record + kTimelineLabelHash, 0);
        u32 frames = 0, frameCount = 0;
        stored.Read32(record + kTimelineFrames, &frames);
        stored.Read32(record + kTimelineFrameCount, &frameCount);
        for (u32 f = 0; f < frameCount; ++f) {
            u32 items = 0, itemCount = 0;
            stored.Read32(frames + kFrameSize * f, &itemCount);
            stored.Read32(frames + kFrameSize * f + 4, &items);
            for (u32 n = 0; n < itemCount; ++n) {
                u32 item = 0, kind = 0;
                stored.Read32(items + 4 * n, &item);
                if (stored.Read32(item, &kind) && kind == kItemInitActions)
                    Positive(stored, out, item + 4);
            }
        }
    }
}

// The player's lasting objects outlive every movie: the global object, the built-in classes it holds (their
// functions and prototypes), the extension registry, Math, Key and Stage. What a movie's scripts store in them
// stays after the movie goes, as the player means it to (a later movie reads it). Their members and links are
// taken before the runs and put back after them, so that the count after the unload still sees every value
// that nothing holds, and only those.
struct TakenHash {
    JotNativeHash* hash = nullptr;
    std::vector<std::pair<JotNativeString, JotValue*>> members;
    JotValue* prototype = nullptr;
    JotValue* proto = nullptr;
};
struct TakenObjects {
    std::vector<JotValue*> held;   // the lasting objects themselves, held while their hashes are taken
    std::vector<TakenHash> hashes;
};

void Hold(std::vector<JotValue*>* held, JotValue* value)
{
    if (value) {
        value->AddRef(JOT_HERE);
        held->push_back(value);
    }
}

void TakeHash(TakenObjects* taken, JotValue* owner)
{
    JotNativeHash* hash = owner ? owner->GetNativeHash() : nullptr;
    if (!hash || std::any_of(taken->hashes.begin(), taken->hashes.end(),
                             [hash](const TakenHash& t) { return t.hash == hash; }))
        return;
    Hold(&taken->held, owner);
    TakenHash t;
    t.hash = hash;
    for (JotHashItem* item = hash->FirstItem(); item; item = hash->NextItem(item)) {
        Hold(&taken->held, item->value);
        t.members.emplace_back(item->Name(), item->value);
    }
    t.prototype = hash->GetPrototype();
    t.proto = hash->Get__Proto__();
    Hold(&taken->held, t.prototype);
    Hold(&taken->held, t.proto);
    taken->hashes.push_back(std::move(t));
}

TakenObjects TakeLastingObjects()
{
    TakenObjects taken;
    JotValue* global = JotGetGlobalObject();
    TakeHash(&taken, global);
    TakeHash(&taken, JotGetExtensionRegistry());
    TakeHash(&taken, JotGetMathObject());
    TakeHash(&taken, JotGetKeyObject());
    TakeHash(&taken, JotGetStageObject());
    // The global's members (class and global functions) and their prototypes.
    const std::vector<std::pair<JotNativeString, JotValue*>> members = taken.hashes[0].members;
    for (const auto& member : members) {
        TakeHash(&taken, member.second);
        if (JotNativeHash* hash = member.second ? member.second->GetNativeHash() : nullptr)
            TakeHash(&taken, hash->GetPrototype());
    }
    return taken;
}

void PutBack(const TakenHash& t)
{
    JotNativeHash& hash = *t.hash;
    std::vector<JotNativeString> added;
    for (JotHashItem* item = hash.FirstItem(); item; item = hash.NextItem(item))
        if (std::none_of(t.members.begin(), t.members.end(),
                         [item](const auto& member) { return member.first == item->Name(); }))
            added.push_back(item->Name());
    for (const JotNativeString& name : added)
        hash.Unset(name);
    for (const auto& [name, value] : t.members)
        if (hash.Lookup(name) != value)
            hash.Set(name, value);
    if (hash.GetPrototype() != t.prototype)
        hash.SetPrototype(t.prototype);
    if (hash.Get__Proto__() != t.proto)
        hash.Set__Proto__(t.proto);
}

void PutBackLastingObjects(TakenObjects& taken)
{
    for (const TakenHash& t : taken.hashes)
        PutBack(t);
    for (JotValue* value : taken.held)
        value->Release(JOT_HERE);
    taken = TakenObjects{};
}

void Relocate(const fuzz::Bytes& imageBytes, const u8* constFile, u32 constSize, const std::vector<u32>& streams)
{
    u32 table = 0;
    if (!JotImageView(constFile, constSize).Read32(JotLayout::kConstItemTable, &table))
        fuzz::Fail("a sound movie's constant file has no item table word");
    const JotConstItems items = {constFile, constSize, table};
    DropFreeCells();
    const u32 liveBefore = gJotGeneralPool->LiveBlocks();

    const u32 size = u32(imageBytes.size());
    u8* image = static_cast<u8*>(JotAlloc(size));
    std::memcpy(image, imageBytes.data(), size);
    FixUpRound(image, size, streams, items);
    const fuzz::Bytes first(image, image + size);
    FixUpRound(image, size, streams, items);
    if (std::memcmp(image, first.data(), size) != 0)
        fuzz::Fail("a second relocation and unrelocation did not give back the bytes of the first");

    // The whole movie, from the stored bytes again.
    u32 movie = 0;
    JotImageView(constFile, constSize).Read32(JotLayout::kConstMovieRecord, &movie);
    std::memcpy(image, imageBytes.data(), size);
    JotRelocateMovie(image, size, movie, items, 1);
    JotLinkMovie(image, size, movie, 1, ExportingMovie, nullptr);
    // Every stream runs once, top-level, for level 0 showing a movie, under the interpreter's bounds; then
    // every script function the runs left in the level's members is called once without arguments.
    if (JotActionInterpreter* interpreter = JotGetInterpreter()) {
        JotCIH* level = static_cast<JotCIH*>(JotGetLevel(0));
        level->SetData(JotCharacterInst::Create(9));
        level->SetType(kJotTypeMovie);
        interpreter->SetHostImage(image, size);
        TakenObjects lasting = TakeLastingObjects();
        // Each run opens and closes a call state, as the player's every run of a stream does: the registers
        // a stream stores at its top level and a value it throws uncaught end with the run.
        for (u32 stream : streams) {
            const u32 saved = interpreter->PushCallState();
            const u8* end = interpreter->runStream(image + stream, level);
            interpreter->PopCallState(saved);
            if (end < image + stream || end > image + size)
                fuzz::Fail("a run ended outside the movie image");
            if (interpreter->Values().Count() != 0 || interpreter->ThisStack().Count() != 0)
                fuzz::Fail("a top-level run left values on the interpreter's stacks");
        }
        std::vector<JotValue*> functions;
        if (JotNativeHash* members = level->GetNativeHash())
            for (JotHashItem* item = members->FirstItem(); item && functions.size() < 64;
                 item = members->NextItem(item))
                if (JotIsScriptFunction(item->value)) {
                    item->value->AddRef(JOT_HERE);
                    functions.push_back(item->value);
                }
        for (JotValue* function : functions) {
            const u32 save = interpreter->PushCallState();
            interpreter->callFunction(level, function, 0);
            interpreter->PopCallState(save);
            if (interpreter->Values().Count() > 1 || interpreter->ThisStack().Count() != 0)
                fuzz::Fail("a call left more than its result on the interpreter's stacks");
            interpreter->Values().PopTo(0);
            function->Release(JOT_HERE);
        }
        if (JotScriptFunctionBase::RegisterBase() != 0 || JotScriptFunctionBase::CurrentFrameStack())
            fuzz::Fail("calls did not give back the register frame and the frame stack they opened");
        interpreter->SetHostImage(nullptr, 0);
        PutBackLastingObjects(lasting);
        // The player's dragged instance is player state too, kept until a StopDrag or a reset whatever the
        // levels do: the drag a run started (of any value it names) stops here.
        if (JotAnimationPoolData* player = JotGetPlayerObject())
            player->SetDragTarget(nullptr);
        // Level 0 is a placeholder again, its members gone with the movie's instance data.
        level->ClearCIH(false);
        level->SetLockCount(1);
        level->SetType(kJotTypeLevelPlaceholder);
        gJotTempList->Flush();
    }
    JotUnrelocateMovie(image, size, movie);
    if (std::memcmp(gExporter.image, gExporter.linked.data(), gExporter.size) != 0)
        fuzz::Fail("linking a movie changed the movie it imports from");
    fuzz::Bytes expected = first;
    ReleaseDifferences(JotImageView(imageBytes.data(), size), constFile, constSize, expected.data());
    if (std::memcmp(image, expected.data(), size) != 0)
        fuzz::Fail("the movie's relocation and release did not give back the stored bytes");

    // The loader's way, from the stored bytes again.
    std::memcpy(image, imageBytes.data(), size);
    gRequests.clear();
    gReleased = 0;
    JotLoadedFile* record = nullptr;
    JotGetLoadedFile(&record, "fuzz/movie");
    JotUpdateLoader();
    if (gRequests.size() != 1)
        fuzz::Fail("a new record was not asked for once");
    JotFileLoaded(gRequests[0].second, image, size, reinterpret_cast<JotConstFile*>(const_cast<u8*>(constFile)),
                  constSize, 5);
    if (record->GetState() != JotLoadedFile::kPresent)
        fuzz::Fail("a sound movie was not relocated on delivery");
    JotUpdateLoader();
    for (size_t i = 1; i < gRequests.size(); ++i)
        JotFileLoaded(gRequests[i].second, nullptr, 0, nullptr, 0, 0);
    JotUnloadFile("fuzz/movie");
    if (gReleased != 1 || JotLoadedFile::ListCount() != 0)
        fuzz::Fail("unloading the movie left a record or did not hand its files back once");
    u32 imports = 0, importCount = 0;
    const JotImageView stored(imageBytes.data(), size);
    stored.Read32(movie + JotLayout::kMovieImports, &imports);
    stored.Read32(movie + JotLayout::kMovieImportCount, &importCount);
    for (u32 i = 0; i < importCount; ++i)
        PutBE32(expected.data() + imports + JotLayout::kImportSize * i + 12, 0);
    if (std::memcmp(image, expected.data(), size) != 0)
        fuzz::Fail("a movie loaded and unloaded did not come back with the stored bytes");
    JotFree(image);

    DropFreeCells();
    if (gJotGeneralPool->LiveBlocks() != liveBefore)
        fuzz::Fail("values made by relocation outlived the unrelocation");
}

void Input(const u8* data, size_t size)
{
    if (size < 1)
        return;
    const u32 shift = data[0] & 3;
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data + 1, size - 1, 2);
    const fuzz::Bytes& imageBytes = parts[0];
    const fuzz::Bytes& constBytes = parts[1];

    // The image `shift` bytes into an exact-size block: a read one past its end is a finding.
    fuzz::ExactCopy imageBlock(nullptr, imageBytes.size() + shift);
    u8* image = imageBlock.Data() + shift;
    if (!imageBytes.empty())
        std::memcpy(image, imageBytes.data(), imageBytes.size());
    fuzz::ExactCopy constFile(constBytes);
    fuzz::ExactCopy scratch(nullptr, JotMovieCheckScratchBytes(u32(imageBytes.size())));

    JotMovieCheckResult first;
    std::vector<u32> streams;
    const bool sound = JotCheckMovie(image, u32(imageBytes.size()), constFile.Data(), u32(constFile.Size()),
                                     scratch.Data(), &first, CollectStream, &streams);
    if (sound != (first.fault == JotMovieFault::kNone))
        fuzz::Fail("the check's answer and its fault disagree");
    if ((!imageBytes.empty() && std::memcmp(image, imageBytes.data(), imageBytes.size()) != 0) ||
        (!constBytes.empty() && std::memcmp(constFile.Data(), constBytes.data(), constBytes.size()) != 0))
        fuzz::Fail("the check wrote into a movie file");
    if (sound && shift != 0)
        fuzz::Fail("an image not at a multiple of 4 passed the check");

    JotMovieCheckResult second;
    if (JotCheckMovie(image, u32(imageBytes.size()), constFile.Data(), u32(constFile.Size()), scratch.Data(),
                      &second) != sound ||
        second.fault != first.fault || second.offset != first.offset)
        fuzz::Fail("the check answered differently the second time");

    if (sound)
        Relocate(imageBytes, constFile.Data(), u32(constFile.Size()), streams);

    // The script version is read within the image however short it is.
    const int version = JotImageScriptVersion(JotImageView(image, u32(imageBytes.size())));
    if (version < -'0' || version > 255 - '0')
        fuzz::Fail("a script version outside what one byte can give");
}

void AddMovie(const fuzz::Seeds& out, const std::string& name, const jotmovie::MovieFiles& files)
{
    fuzz::Bytes seed = {0};
    const fuzz::Bytes framed = fuzz::Join({files.image, files.constFile});
    seed.insert(seed.end(), framed.begin(), framed.end());
    out.Add(name, seed);
}

void Seeds(const fuzz::Seeds& out)
{
    using namespace jotmovie;
    AddMovie(out, "every_construct", WriteMovie(EveryConstructMovie()));
    Movie empty;
    empty.version = 6;
    AddMovie(out, "empty_v6", WriteMovie(empty));
    Movie labels;
    labels.items = {{1, 0, "go"}, {7, 3, nullptr}};
    labels.frames = {{Label("a"), Actions({Push({0, 1}), OpWords(0x8C, {Text("b")})})}, {Label("b")}};
    AddMovie(out, "labels", WriteMovie(labels));
    Movie importer;
    importer.characters = {Character{}, Character{}, Character{}, Character{}, Character{}};
    importer.imports = {{"lib", "card", 1}, {"lib", "font", 2}, {"lib", "morph", 3}, {"lib", "box", 4},
                        {"lib", "missing", 5}};
    AddMovie(out, "imports", WriteMovie(importer));
    // A movie from a readable source, as the sample disc's movies are made: jumps, a title card of shapes.
    jotsource::Parsed parsed;
    std::string problem;
    if (!jotsource::Parse("stage 640 448 30 0xFF000000\n"
                          "shape panel\n  fill 0xE0182848 0 0 240 0 240 56 0 56\nend\n"
                          "sprite card\n  frame\n    place 1 panel\n    actions\n      stop\n    end\n  end\nend\n"
                          "movie\n  frame start\n    place 1 card name title at 24 24\n    actions\n"
                          "      constants \"a\"\n      top:\n      push c:0 1 true\n      if top\n"
                          "      jump done\n      done:\n      stop\n    end\n  end\nend\n"
                          "export card card\n",
                          &parsed, &problem))
        fuzz::Fail(problem.c_str());
    AddMovie(out, "source_title_card", jotsource::WriteMovie(parsed.source));
    // Script functions: named and anonymous, both kinds, one defined inside another's body, with parameters
    // in registers and locals.
    jotsource::Parsed functions;
    if (!jotsource::Parse("movie\n  frame\n    actions\n      constants \"p\"\n"
                          "      function outer a b\n        function inner\n        endfunction\n"
                          "        function2 \"\" 257 3:x 0:y\n        endfunction\n      endfunction\n"
                          "      function2 second 509 4:c 0:d\n        push r:4 c:0\n        storeRegister 5\n"
                          "      endfunction\n      function \"\"\n      endfunction\n    end\n  end\nend\n",
                          &functions, &problem))
        fuzz::Fail(problem.c_str());
    AddMovie(out, "script_functions", jotsource::WriteMovie(functions.source));
    // A frame's stream that keeps a constant in a register and throws it: both end with the run, so the
    // interned string goes when the movie is unloaded.
    jotsource::Parsed held;
    if (!jotsource::Parse("movie\n  frame\n    actions\n      constants \"p\"\n      push c:0\n"
                          "      storeRegister 5\n      push c:0\n      throw\n    end\n  end\nend\n",
                          &held, &problem))
        fuzz::Fail(problem.c_str());
    AddMovie(out, "top_level_register_and_throw", jotsource::WriteMovie(held.source));
    // A function defined into a local of the call that defines it: the function and that call's frame stack
    // hold each other, and the collector reclaims them.
    jotsource::Parsed cycle;
    if (!jotsource::Parse("movie\n  frame\n    actions\n      function outer a\n        function2 a 0\n"
                          "        endfunction\n      endfunction\n    end\n  end\nend\n",
                          &cycle, &problem))
        fuzz::Fail(problem.c_str());
    AddMovie(out, "function_in_its_definers_local", jotsource::WriteMovie(cycle.source));
    // Scripts that write the global object, which outlives the movie: the object class's member set to the
    // global itself under the name typeof gives, and a new member holding one of the movie's constants. The
    // global keeps both after the unload; nothing else may.
    jotsource::Parsed lasting;
    if (!jotsource::Parse("movie\n  frame\n    actions\n      constants \"keep\" \"kept\"\n"
                          "      op 0x71\n      op 0x71\n      op 0x71\n      typeOf\n      setMember\n"
                          "      op 0x71\n      push c:0 c:1\n      setMember\n    end\n  end\nend\n",
                          &lasting, &problem))
        fuzz::Fail(problem.c_str());
    AddMovie(out, "global_members_set", jotsource::WriteMovie(lasting.source));
    // A drag of a value a run made (the comparison's boolean): the player keeps it until a StopDrag.
    jotsource::Parsed drag;
    if (!jotsource::Parse("movie\n  frame\n    actions\n      push 1 1\n      equals2\n      op 0x27\n"
                          "    end\n  end\nend\n",
                          &drag, &problem))
        fuzz::Fail(problem.c_str());
    AddMovie(out, "drag_of_a_made_value", jotsource::WriteMovie(drag.source));
}

}   // namespace

// The player keeps console addresses of its blocks and of the relocated image.
const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};

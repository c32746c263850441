// The fuzz harness shared by every target: console set-up, the two heap modes, seeds, input framing.
#include "fuzz_target.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "graphics/e_rendercontext.h"
#include "memory/e_heap.h"
#include "ngc/e_ngcsystem.h"
#include "sdk_card.h"
#include "sub_host.h"
#include "sub_internal.h"
#include "tree_paths.h"

namespace fs = std::filesystem;

namespace {

std::string gScratch;
bool        gCheckHeaps;
// The heap-check mode checks every heap after every gCheckEvery inputs (ENGINE_FUZZ_HEAP_EVERY, default
// kDefaultCheckEvery), and once more when the run ends. The inputs run since the last check that passed are
// kept: a check that fails writes them out (ENGINE_FUZZ_SUSPECTS: the path prefix of their files), one of
// them being the one that spoilt a heap; each is replayed alone with ENGINE_FUZZ_HEAP_EVERY=1.
constexpr unsigned long kDefaultCheckEvery = 64;
unsigned long            gCheckEvery = kDefaultCheckEvery;
std::vector<fuzz::Bytes> gSinceCheck;
std::string              gSuspects = "heap-suspect-";
// libFuzzer's own allocations (outside the target's input) go to the host allocator: in the engine's heaps
// they would change what the heap checks see, and the leak checker does not look into console memory.
std::optional<SubHostSection> gFuzzerRuns;

void DiscardLog(const char*, void*) {}

void RemoveScratch()
{
    std::error_code ignored;
    fs::remove_all(gScratch, ignored);
}

EHeap* (*const kHeaps[])() = {
    EHeap::GetRootHeap,   EHeap::GetMainHeap,    EHeap::GetResourceHeap, EHeap::GetAudioHeap,
    EHeap::GetVMHeap,     EHeap::GetShaderHeap,  EHeap::GetTextureHeap,  EHeap::GetAnimationHeap,
    EHeap::GetModelHeap,  EHeap::GetFlashesHeap, EHeap::GetJotHeap,      EHeap::GetDebugHeap,
    EHeap::GetCUIHeap,
};

[[noreturn]] void HeapCheckFailed(const char* what)
{
    std::fprintf(stderr, "fuzz: the consistency check of %s failed after one of the last %zu inputs\n", what,
                 gSinceCheck.size());
    for (size_t i = 0; i < gSinceCheck.size(); ++i) {
        const std::string path = gSuspects + std::to_string(i);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(gSinceCheck[i].data()), std::streamsize(gSinceCheck[i].size()));
        std::fprintf(stderr, "fuzz: suspect input written to %s\n", path.c_str());
    }
    std::fflush(stderr);
    std::abort();
}

void CheckHeaps()
{
    for (EHeap* (*get)() : kHeaps)
        if (!get()->Check(3))
            HeapCheckFailed(get()->GetName());
    if (!EHeap::CheckSmallObjectPools())
        HeapCheckFailed("the small-object pools");
    if (!EHeap::CheckJotSmallObjectPools())
        HeapCheckFailed("the vector-UI player's small-object pools");
    gSinceCheck.clear();
}

// The inputs run since the last check are checked when the run ends (a replay of one input included).
void CheckHeapsAtExit()
{
    if (!gSinceCheck.empty())
        CheckHeaps();
}

// ENGINE_FUZZ_HEAP_EVERY: a whole number from 1.
bool ReadCheckEvery()
{
    const char* every = std::getenv("ENGINE_FUZZ_HEAP_EVERY");
    if (!every)
        return true;
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(every, &end, 10);
    if (errno != 0 || end == every || *end != '\0' || n == 0 || every[0] == '-' || every[0] == '+') {
        std::fprintf(stderr, "fuzz: ENGINE_FUZZ_HEAP_EVERY %s: not a whole number from 1\n", every);
        return false;
    }
    gCheckEvery = n;
    return true;
}

} // namespace

namespace fuzz {

void Seeds::Add(const std::string& name, const Bytes& bytes) const
{
    std::ofstream out(mDir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Seeds::SourceFile(const std::string& path)
{
    std::ifstream in(treepaths::TreeRoot() + "/" + path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz: seed file %s is missing\n", path.c_str());
        std::exit(1);
    }
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ExactCopy::ExactCopy(const u8* data, size_t size) : mData(static_cast<u8*>(std::malloc(size ? size : 1))), mSize(size)
{
    if (size && data)
        std::memcpy(mData, data, size);
    else if (size)
        std::memset(mData, 0, size);
}

ExactCopy::~ExactCopy() { std::free(mData); }

std::vector<Bytes> Split(const u8* data, size_t size, size_t count)
{
    std::vector<Bytes> parts;
    size_t at = 0;
    for (size_t i = 0; i + 1 < count; ++i) {
        size_t length = 0;
        if (size - at >= 4) {
            length = (size_t(data[at]) << 24) | (size_t(data[at + 1]) << 16) | (size_t(data[at + 2]) << 8)
                   | size_t(data[at + 3]);
            at += 4;
        } else {
            at = size;
        }
        if (length > size - at)
            length = size - at;
        parts.emplace_back(data + at, data + at + length);
        at += length;
    }
    parts.emplace_back(data + at, data + size);
    return parts;
}

Bytes Join(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i + 1 < parts.size())
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(u8(parts[i].size() >> shift));
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

void PutDiscFile(const std::string& path, const u8* data, size_t size)
{
    fs::path full = fs::path(gScratch) / "disc" / path;
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

std::string CardsDir() { return gScratch + "/cards"; }

void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

} // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Targets rewrite their disc and card files for every input: a memory file system keeps that cheap.
    std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/engine-fuzz-XXXXXX");
    if (!mkdtemp(pattern.data())) {
        std::perror("fuzz: scratch folder");
        std::exit(1);
    }
    gScratch = pattern;
    std::atexit(RemoveScratch);
    fs::create_directories(gScratch + "/disc");
    fs::create_directories(gScratch + "/cards");

    SubConfig().virtualClock = true;
    SubConfig().discRoot = gScratch + "/disc";
    SubConfig().cardsDir = fuzz::CardsDir();
    SubSetLogSink(DiscardLog, nullptr);   // the engine's log would drown the fuzzer's own lines

    if (const char* dir = std::getenv("ENGINE_FUZZ_SEEDS")) {
        fs::create_directories(dir);
        ENgcSystem::InitMemory();
        gFuzzTarget.seeds(fuzz::Seeds(dir));
        std::exit(0);
    }

    const char* mode = std::getenv("ENGINE_FUZZ_HEAP");
    if (mode && std::strcmp(mode, "check") != 0 && std::strcmp(mode, "host") != 0) {
        std::fprintf(stderr, "fuzz: ENGINE_FUZZ_HEAP %s: accepted: host or check\n", mode);
        std::exit(2);
    }
    gCheckHeaps = mode && std::strcmp(mode, "check") == 0;
    if (!ReadCheckEvery())
        std::exit(2);
    if (const char* suspects = std::getenv("ENGINE_FUZZ_SUSPECTS"))
        gSuspects = suspects;
    CARDInit();                   // the card library's state lives in host memory
    ENgcSystem::InitMemory();
    if (gFuzzTarget.setUp)
        gFuzzTarget.setUp();
    // The render contexts' pool links its blocks by console address: it takes its memory before the heaps
    // hand out host blocks.
    ERenderPassContext::SetUpPool();
    if (!gCheckHeaps && !gFuzzTarget.consoleBlocks)
        EHeap::SetHostBlocks(true);
    if (gCheckHeaps)
        std::atexit(CheckHeapsAtExit);
    gFuzzerRuns.emplace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    if (gCheckHeaps)
        gSinceCheck.emplace_back(data, data + size);   // a host copy, outside the heaps checked
    gFuzzerRuns.reset();
    gFuzzTarget.input(data, size);
    gFuzzerRuns.emplace();
    if (gCheckHeaps && gSinceCheck.size() >= gCheckEvery)
        CheckHeaps();
    return 0;
}

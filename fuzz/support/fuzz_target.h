// The fuzz harness: what one fuzz target gives, and the help it gets.
//
// A fuzz target is one reader of stored bytes fed with whatever libFuzzer makes. It is one file,
// fuzz/targets/<name>_fuzz.cpp, that defines `gFuzzTarget`; the harness (fuzz_main.cpp) does the rest:
// - the console is brought up on the virtual clock with its memory laid out as at start-up, the engine's log
//   discarded, and a scratch disc folder and card folder of the process's own (FuzzDisc, FuzzCards);
// - `setUp` runs once, then `input` once per input;
// - the heap mode comes from ENGINE_FUZZ_HEAP: "host" (the default) hands every heap block to the host
//   allocator, so that the sanitizers see each block's exact bounds (unless the target says it needs console
//   blocks); "check" keeps the real heaps and runs every heap's and pool's consistency check every
//   ENGINE_FUZZ_HEAP_EVERY inputs (default 64; 1 checks after each) and when the run ends, stopping the run
//   when one fails and writing out the inputs run since the last check that passed (ENGINE_FUZZ_SUSPECTS is
//   the path prefix of their files);
// - with ENGINE_FUZZ_SEEDS=DIR the program writes the target's seeds into DIR and ends.
// A reader that may stop the program by design on some bytes (a fatal message) is fed only bytes that pass
// that check: the fuzzer looks for crashes, and such a stop would be reported as one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/e_types.h"

namespace fuzz {

typedef std::vector<u8> Bytes;

// Where a target writes its seeds: inputs made from the project's own fixtures and data files.
class Seeds {
public:
    explicit Seeds(std::string dir) : mDir(std::move(dir)) {}
    void Add(const std::string& name, const Bytes& bytes) const;
    // The bytes of a file of the source tree (for example "tests/data/disc/ngcicon.tpl").
    static Bytes SourceFile(const std::string& path);

private:
    std::string mDir;
};

struct Target {
    void (*setUp)();                              // null: nothing to prepare
    void (*input)(const u8* data, size_t size);
    void (*seeds)(const Seeds& out);
    // The reader takes the console address of a block it allocates (ToAddr32), which a host block has not:
    // the heaps keep their own blocks in both modes, and the "host" mode runs without the heap check.
    bool consoleBlocks = false;
};

// An exact-size host copy of some bytes (zeros when `data` is null): the sanitizers see a read one past their
// end.
class ExactCopy {
public:
    ExactCopy(const u8* data, size_t size);
    explicit ExactCopy(const Bytes& bytes) : ExactCopy(bytes.data(), bytes.size()) {}
    ~ExactCopy();
    ExactCopy(const ExactCopy&) = delete;
    ExactCopy& operator=(const ExactCopy&) = delete;
    u8*    Data() const { return mData; }
    size_t Size() const { return mSize; }

private:
    u8*    mData;
    size_t mSize;
};

// An input cut into `count` parts: each part but the last is led by its u32 big-endian length (cut to what
// is left); the last takes the rest. Join writes the same framing.
std::vector<Bytes> Split(const u8* data, size_t size, size_t count);
Bytes              Join(const std::vector<Bytes>& parts);

// Stops the run as a crash: a reader broke a promise its header makes (the input is kept as the finding).
[[noreturn]] void Fail(const char* what);

// The process's scratch disc (the drive's root) and card folder.
void        PutDiscFile(const std::string& path, const u8* data, size_t size);
std::string CardsDir();

} // namespace fuzz

extern const fuzz::Target gFuzzTarget;

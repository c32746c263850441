// The start-up program end to end: the golden start-up log on the virtual clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the program through the shell and returns its output. The status is the one pclose reports:
// 0 for a clean exit, otherwise an encoded wait status and not the plain exit code.
std::string RunSmoke(const std::string& args, int* status)
{
    std::string command = std::string(ENGINE_SMOKE_PATH) + " " + args + " 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    // Reads until the program closes its output, so the log is complete before pclose waits for
    // the exit.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    *status = pclose(p);
    return out;
}

// The lines appear in this order (other lines may come in between).
void ExpectInOrder(const std::string& log, const std::vector<std::string>& lines)
{
    size_t at = 0;
    for (const std::string& line : lines) {
        size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nlog:\n" << log;
        // Searching goes on behind the match, so a repeated line needs a further occurrence: the
        // start 0x8071D000 is expected four times.
        at = found + line.size();
    }
}

TEST(Smoke, StartUpLogOnTheVirtualClock)
{
    // ENGINE_TEST_DATA has to be set, since a string cannot be built from a null pointer.
    std::string disc = std::string(std::getenv("ENGINE_TEST_DATA")) + "/disc";
    int status = 0;
    // 24 MiB from 0x80100000 end at 0x81900000 and make the 24576 KB expected below.
    std::string log = RunSmoke("--frames 3 --virtual-clock --arena-mib 24 --disc " + disc, &status);
    EXPECT_EQ(status, 0) << log;
    std::vector<std::string> lines = {
        "   OSGetArenaLo   = 0x80100000\n",
        "   OSGetArenaHi   = 0x81900000\n",
        "Memory available from OS is 24576 KB\n",
    };
    // From ResourceHeap to MainHeap each start plus its size is the next start, as in 0x80100000 +
    // 1064960 = 0x80204000, and MainHeap ends at the arena's end. Changing one size therefore
    // moves the heaps behind it. VMHeap lies outside that range.
    struct Heap { const char* name; const char* start; const char* size; } heaps[] = {
        {"ResourceHeap", "80100000", "001064960"}, {"ModelHeap", "80204000", "002191360"},
        {"TextureHeap", "8041B000", "003153920"},  {"ShaderHeap", "8071D000", "000000000"},
        {"AnimationHeap", "8071D000", "000000000"}, {"FlashesHeap", "8071D000", "000000000"},
        {"JotHeap", "8071D000", "000471040"},      {"AudioHeap", "80790000", "000016384"},
        {"RootHeap", "80794000", "000409600"},     {"MainHeap", "807F8000", "017858560"},
        {"VMHeap", "7E000000", "012845056"},
    };
    for (const Heap& h : heaps) {
        lines.push_back(std::string("Initializing ") + h.name + ":\n");
        lines.push_back(std::string("   start       = 0x") + h.start + "\n");
        lines.push_back(std::string("   size        = ") + h.size + "\n");
    }
    // The 8 bytes for long tie this log to hosts where long has 64 bits.
    for (const char* l : {"Datatype sizes:\n", "  sizeof(char)      = 1\n", "  sizeof(short)     = 2\n",
                          "  sizeof(long)      = 8\n", "  sizeof(long long) = 8\n", "  sizeof(int)       = 4\n",
                          "  sizeof(float)     = 4\n", "  sizeof(double)    = 8\n", "sizeof(_STLP_UINT32_T)=4\n",
                          "frame 1 steps 1 dt 0.020000\n", "frame 2 steps 1 dt 0.020000\n",
                          "frame 3 steps 1 dt 0.020000\n"})
        lines.push_back(l);
    ExpectInOrder(log, lines);
    EXPECT_EQ(log.find("frame 4 "), std::string::npos) << "the run ends after the frame limit";
}

TEST(Smoke, ABadHostOptionIsRefused)
{
    int status = 0;
    std::string log = RunSmoke("--no-such-option", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(log.find("usage"), std::string::npos);
}

} // namespace

// Tweakables: a settings file of any bytes on the disc, read into variables of every kind bound to its keys
// (a byte, a signed word, a float and a string, each under keys the seeds hold and under keys of the input),
// reloaded through the periodic poll and again after a binding is removed.
//
// Whatever the file holds: a variable whose key the file lacks keeps its value (a string empties), a string
// read is a terminated text, and a file that does not open leaves every variable alone.
//
// Input: two parts (fuzz::Split): the names of four more keys, separated by zero bytes; the file's bytes.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "io/e_filesystem.h"
#include "io/e_tweakables.h"
#include "text/e_string.h"
#include "threads/e_frameclock.h"

namespace {

constexpr const char* kPath = "cfg/tune.ini";
constexpr size_t kMaxKeyBytes = 64;

void SetUp()
{
    // The drive lists the disc's files when it is first used: the file is there from the start.
    fuzz::PutDiscFile(kPath, nullptr, 0);
    gFileSystem.Init(kStreamKeyUnset);
    EFrameClock::sFrameTime = 0.02f;
}

std::vector<std::string> Keys(const fuzz::Bytes& part)
{
    std::vector<std::string> keys;
    std::string key;
    for (u8 byte : part) {
        if (byte == 0) {
            keys.push_back(key);
            key.clear();
        } else if (key.size() < kMaxKeyBytes) {
            key.push_back(char(byte));
        }
    }
    keys.push_back(key);
    keys.resize(4);
    return keys;
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 2);
    fuzz::PutDiscFile(kPath, parts[1].data(), parts[1].size());
    const std::vector<std::string> keys = Keys(parts[0]);

    u8 lives = 3, extraByte = 7;
    s32 count = 0, extraWord = -9, untouched = 42;
    f32 speed = 1.0f, extraFloat = 0.5f;
    EString name("Ann"), extraText("x");
    {
        ETweakables tweaks;
        tweaks.SetFile(kPath);
        tweaks.Add(&speed, "speed", ETweakables::kF32);
        tweaks.Add(&lives, "lives", ETweakables::kU8);
        tweaks.Add(&count, "count", ETweakables::kS32);
        tweaks.Add(&name, "name", ETweakables::kString);
        tweaks.Add(&untouched, "\x01no such key", ETweakables::kS32);
        tweaks.Add(&extraByte, keys[0].c_str(), ETweakables::kU8);
        tweaks.Add(&extraWord, keys[1].c_str(), ETweakables::kS32);
        tweaks.Add(&extraFloat, keys[2].c_str(), ETweakables::kF32);
        tweaks.Add(&extraText, keys[3].c_str(), ETweakables::kString);
        tweaks.Reload();
        if (untouched != 42)
            fuzz::Fail("a variable whose key the file lacks changed");
        if (std::strlen(name.CStr()) != size_t(name.Length()) || std::strlen(extraText.CStr()) != size_t(extraText.Length()))
            fuzz::Fail("a string read is not terminated at its length");
        tweaks.SetPeriod(0.03f);
        tweaks.Poll();
        tweaks.Poll();
        tweaks.Remove(&name);
        tweaks.Reload();
        tweaks.SetFile("cfg/missing.ini");
        tweaks.Add(&count, "count", ETweakables::kS32);
        const s32 before = count;
        tweaks.Reload();
        if (count != before)
            fuzz::Fail("a file that does not open changed a variable");
    }
}

fuzz::Bytes Text(const std::string& text) { return fuzz::Bytes(text.begin(), text.end()); }

void Seeds(const fuzz::Seeds& out)
{
    const fuzz::Bytes keys = Text(std::string("alpha\0beta\0gamma\0delta", 22));
    out.Add("tune", fuzz::Join({keys, Text("speed=2.5\nlives=300\ncount=-4\nname=Bob\n")}));
    out.Add("more-keys", fuzz::Join({keys, Text("alpha=12\r\nbeta=-2147483648\ngamma=1e39\ndelta=\n; note\nSPEED=-0.0\n")}));
    out.Add("no-values", fuzz::Join({keys, Text("speed\nlives=\n=3\ncount=abc\nname==x=y\n")}));
    out.Add("empty", fuzz::Join({{}, {}}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};

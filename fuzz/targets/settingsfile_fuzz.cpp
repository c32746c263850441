// Settings files: text of key=value lines read from the disc through the file system's openers (line by
// line, long lines split, carriage returns dropped), the keys indexed; then every entry walked and looked up
// as text, number and flag, values changed and removed, a comment added, and the lines sorted.
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_target.h"
#include "io/e_filesystem.h"
#include "io/e_settingsfile.h"
#include "text/e_string.h"

namespace {

constexpr const char* kPath = "cfg/fuzz.ini";
constexpr u32 kMaxKeys = 64;

void SetUp()
{
    // The drive lists the disc's files when it is first used: the file is there from the start.
    fuzz::PutDiscFile(kPath, nullptr, 0);
    gFileSystem.Init(kStreamKeyUnset);
}

// The keys in walk order (at most kMaxKeys), each checked to be found again. A key never holds '=': the
// walk found nothing when "=" is left in it.
std::vector<std::string> Walk(const ESettingsFile& file)
{
    std::vector<std::string> keys;
    EString key, value;
    EListNode* node = nullptr;
    for (u32 n = 0; n < kMaxKeys; ++n) {
        key = "=";
        EListNode* next = n == 0 ? file.FirstEntry(key, value) : file.NextEntry(node, key, value);
        if (std::strcmp(key.CStr(), "=") == 0)
            break;
        keys.emplace_back(key.CStr());
        if (!file.GetString(key.CStr(), nullptr))
            fuzz::Fail("a key of the walk is not found");
        if (!next)
            break;
        node = next;
    }
    return keys;
}

void Input(const u8* data, size_t size)
{
    fuzz::PutDiscFile(kPath, data, size);
    ESettingsFile file;
    if (file.Open(kPath) != 1)
        fuzz::Fail("the settings file could not be opened");
    const std::vector<std::string> keys = Walk(file);
    for (const std::string& key : keys) {
        file.GetInt(key.c_str(), 7);
        file.GetFloat(key.c_str(), 0.5f);
        file.GetBool(key.c_str(), 1);
    }
    if (!keys.empty()) {
        const std::string value = std::string(file.GetString(keys[0].c_str(), "")) + "+";
        file.SetString(keys[0].c_str(), value.c_str());
        file.SetInt(keys.back().c_str(), -12);
        file.Remove(keys[keys.size() / 2].c_str());
    }
    file.SetFloat("added", 2.5f);
    file.AddComment("fuzz");
    file.Sort();
    Walk(file);
    file.Close(false);
}

void Seeds(const fuzz::Seeds& out)
{
    const std::string texts[] = {
        "a=1\n# note\nb = x\nc\n=z\n",
        "[section]\r\nName=Sim\r\nVolume=0.75\r\nFullScreen=True\r\n;comment=1\r\nname=again\r\n",
        std::string(5000, 'k') + "=long\nshort=1",
    };
    for (size_t i = 0; i < std::size(texts); ++i)
        out.Add("text-" + std::to_string(i), fuzz::Bytes(texts[i].begin(), texts[i].end()));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};

// Start-up settings: defaults, the command line, the language code and the localised shader package.
#include "app/startsettings.h"

#include <cstring>

#include "e_application.h"
#include "sdk_memory.h"
#include "sdk_os.h"
#include "text/e_log.h"

char StartSettings::sNeighborhoodFile[kNameBytes] = "DEFAULT.NGH";
char StartSettings::sProgramName[kProgramNameBytes];
s32  StartSettings::sLotNumber = kDefaultLot;
bool StartSettings::sTestFlag;
s32  StartSettings::sLanguage = kEnglish;

namespace {

// A word of an argument: the characters up to a blank or the end, never written to.
struct Word {
    const char* text = nullptr;
    u32         length = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(const Word& word, const char* name)
{
    const u32 length = u32(std::strlen(name));
    if (word.length != length)
        return false;
    for (u32 i = 0; i < length; ++i)
        if (Lower(word.text[i]) != Lower(name[i]))
            return false;
    return true;
}

bool StartsIgnoringCase(const Word& word, const char* prefix)
{
    const u32 length = u32(std::strlen(prefix));
    if (word.length < length)
        return false;
    for (u32 i = 0; i < length; ++i)
        if (Lower(word.text[i]) != Lower(prefix[i]))
            return false;
    return true;
}

// The words of one argument, at most `capacity`.
u32 SplitWords(const char* argument, Word* words, u32 capacity)
{
    u32 count = 0;
    const char* at = argument;
    while (*at && count < capacity) {
        while (IsBlank(*at))
            ++at;
        if (!*at)
            break;
        Word& word = words[count++];
        word.text = at;
        while (*at && !IsBlank(*at))
            ++at;
        word.length = u32(at - word.text);
    }
    return count;
}

// The integer a value reads as: an optional sign and the leading digits; no digits read as 0. Values
// beyond nine digits read as 0 as well: no lot is that large, and the sum must not overflow.
s32 IntegerValue(const Word& value)
{
    u32 i = 0;
    bool negative = false;
    if (i < value.length && (value.text[i] == '-' || value.text[i] == '+'))
        negative = value.text[i++] == '-';
    s32 n = 0;
    u32 digits = 0;
    for (; i < value.length && value.text[i] >= '0' && value.text[i] <= '9'; ++i, ++digits) {
        if (digits == 9)
            return 0;
        n = n * 10 + (value.text[i] - '0');
    }
    return negative ? -n : n;
}

// A file name that stays where the disc layer looks: letters, digits, '_', '-' and '.', and no "..".
bool IsPlainFileName(const char* name, u32 length)
{
    if (length == 0)
        return false;
    for (u32 i = 0; i < length; ++i) {
        const char c = name[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
                        || c == '-' || c == '.';
        if (!plain || (c == '.' && i + 1 < length && name[i + 1] == '.'))
            return false;
    }
    return true;
}

bool HasNeighborhoodExtension(const char* name, u32 length)
{
    for (u32 i = 0; i + 4 <= length; ++i)
        if (std::memcmp(name + i, ".ngh", 4) == 0 || std::memcmp(name + i, ".NGH", 4) == 0)
            return true;
    return false;
}

} // namespace

void StartSettings::Reset()
{
    std::strcpy(sNeighborhoodFile, "DEFAULT.NGH");
    sProgramName[0] = '\0';
    sLotNumber = kDefaultLot;
    sTestFlag = false;
    sLanguage = kEnglish;
}

void StartSettings::SetDefaultNeighborhoodFile(const char* name)
{
    if (name)
        SetDefaultNeighborhoodFile(name, u32(std::strlen(name)));
}

void StartSettings::SetDefaultNeighborhoodFile(const char* name, u32 length)
{
    if (length <= 4 || !HasNeighborhoodExtension(name, length) || !IsPlainFileName(name, length))
        return;
    // At most 16 characters are copied and the 16th is forced to NUL: 15 remain.
    std::memset(sNeighborhoodFile, 0, sizeof sNeighborhoodFile);
    std::memcpy(sNeighborhoodFile, name, length < kNameBytes ? length : kNameBytes);
    sNeighborhoodFile[kNameBytes - 1] = '\0';
}

void StartSettings::ParseCommandLine(const EApplication& application)
{
    ParseCommandLine(application.GetArgc(), application.GetArgv());
}

void StartSettings::ParseCommandLine(int argc, char* const* argv)
{
    sProgramName[0] = '\0';
    ELog("------ Entering parseCommandLine()\n");
    ELog("Argc: %d, Argv: %08X\n", argc, argv && SubIsConsoleMemory(argv) ? u32(ToAddr32(argv)) : 0u);
    for (int i = 0; argv && i < argc; ++i)
        ELog("Argv[%d]: %s\n", i, argv[i] ? argv[i] : "");
    if (!argv || argc <= 0 || !argv[0])
        return;
    std::strncpy(sProgramName, argv[0], kProgramNameBytes - 1);
    sProgramName[kProgramNameBytes - 1] = '\0';
    if (argc <= 1)
        return;

    constexpr u32 kMaxWords = 64;
    Word words[kMaxWords];
    for (int arg = 0; arg < argc; ++arg) {
        if (!argv[arg])
            continue;
        const u32 count = SplitWords(argv[arg], words, kMaxWords);
        for (u32 w = 0; w < count; ++w) {
            if (words[w].text[0] != '-')
                continue;
            const Word name{words[w].text + 1, words[w].length - 1};
            // The value candidate: the next word here, else the next argument; an empty one is none.
            Word value;
            bool fromNextArgument = false;
            if (w + 1 < count) {
                value = words[w + 1];
            } else if (arg + 1 < argc && argv[arg + 1] && argv[arg + 1][0]) {
                value = Word{argv[arg + 1], u32(std::strlen(argv[arg + 1]))};
                fromNextArgument = true;
            }
            const bool hasValue = value.length > 0;
            bool consumed = false;
            const char first = name.length ? name.text[0] : '\0';
            if ((first == 'L' || first == 'l') && StartsIgnoringCase(name, "lot")) {
                if (hasValue) {
                    const s32 lot = IntegerValue(value);
                    if (lot >= 1 && lot <= 16)
                        sLotNumber = lot;
                    consumed = true;
                }
            } else if ((first == 'N' || first == 'n') && StartsIgnoringCase(name, "ngh")) {
                if (hasValue) {
                    SetDefaultNeighborhoodFile(value.text, value.length);
                    consumed = true;
                }
            } else if (first == 'T' || first == 't') {
                if (EqualsIgnoringCase(name, "test_listen") || EqualsIgnoringCase(name, "test_NGC")) {
                    sTestFlag = true;
                } else if (EqualsIgnoringCase(name, "test") && hasValue) {
                    sTestFlag = true;
                    consumed = true;
                }
            }
            if (consumed) {
                if (fromNextArgument)
                    ++arg;   // the next argument is the value: its words are not options
                else
                    ++w;
            }
        }
    }
}

s32 StartSettings::GetLanguageCode()
{
    switch (OSGetLanguage()) {
    case OS_LANG_GERMAN: return kGerman;
    case OS_LANG_FRENCH: return kFrench;
    case OS_LANG_DUTCH:  return kDutch;
    default:             return kEnglish;   // English, Spanish, Italian and anything else
    }
}

u32 StartSettings::GetLocalizedShaderPackage()
{
    switch (sLanguage) {
    case kFrench:  return 0xF2F00962u;
    case kGerman:  return 0x720FA61Du;
    case kSpanish: return 0xDA2B0A7Bu;
    case kDutch:   return 0xD3E8AF20u;
    default:       return 0x41A71754u;
    }
}

void StartSettings::Start(EApplication& application)
{
    Reset();
    SelectLanguage();
    ParseCommandLine(application);
    EApplication::sDiscErrorText = &StartSettings::GetDiscErrorText;
}

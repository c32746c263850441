// The settings the game fixes at start-up and the game flow reads later: the program name, the default
// neighbourhood file, the lot to play, the test flag, the language code and the localised disc-error texts.
//
// `Start` is the start-up step of the game application: it sets the defaults, stores the language code
// of the console's setting, parses the command line the console's boot loader gave (kept by the engine's
// Application) and installs the disc-error texts as the source the console layer's disc monitor reads.
//
// Command line: each argument is split at blanks into words; a word "-lot N" picks lot N (1..16), "-ngh
// NAME" the neighbourhood file, "-test_listen", "-test_NGC" and "-test VALUE" set the test flag. Option
// names are recognised case-insensitively; a value is the next word of the same argument, else the next
// argument, and an option that takes a value consumes it whether it is valid or not. The neighbourhood file
// is opened later by its name, so only a plain name (letters, digits, '_', '-' and '.', no "..") is
// accepted; any other is ignored, as a name without ".ngh"/".NGH" is. The arguments are never written to.
//
// The disc-error texts are read by the disc monitor while the Application thread is held; they are constant.
// Application thread otherwise.
#pragma once

#include "base/e_types.h"

class EApplication;

class StartSettings {
public:
    // Language codes (the disc-error table's rows).
    enum Language : s32 {
        kEnglish = 1, kFrench = 2, kGerman = 3, kItalian = 4, kSpanish = 5, kDutch = 6, kJapanese = 14
    };
    static constexpr u32 kNameBytes = 16;          // the neighbourhood file name and its NUL
    static constexpr u32 kProgramNameBytes = 256;
    static constexpr s32 kDefaultLot = 9;

    static void Start(EApplication& application);

    static void        SetDefaultNeighborhoodFile(const char* name);   // ignored unless a plain ".ngh" name
    static void        SetDefaultNeighborhoodFile(const char* name, u32 length);
    static const char* GetDefaultNeighborhoodFile() { return sNeighborhoodFile; }
    static s32         GetLotNumber() { return sLotNumber; }
    static void        SetLotNumber(s32 lot) { sLotNumber = lot; }   // no range check
    static bool        GetTestFlag() { return sTestFlag; }
    static void        SetTestFlag(bool on) { sTestFlag = on; }
    static const char* GetProgramName() { return sProgramName; }
    // Back to the state before start-up: no program name, "DEFAULT.NGH", lot 9, test off, English.
    static void        Reset();

    static void ParseCommandLine(const EApplication& application);
    static void ParseCommandLine(int argc, char* const* argv);

    // The console's language setting as a code: German 3, French 2, Dutch 6, anything else 1.
    static s32  GetLanguageCode();
    static void SelectLanguage() { sLanguage = GetLanguageCode(); }   // stores the code
    static s32  GetSelectedLanguage() { return sLanguage; }
    static u32  GetLocalizedShaderPackage();   // by the stored code

    // The zero-terminated 16-bit text for a disc drive status in the console's language: 4 and 6 ask for
    // the disc, 5 says the cover is open, anything else that the disc cannot be read. Western letters are
    // 0xFF00 plus their Windows-1252 code, the trademark sign 0x0099.
    static const char16_t* GetDiscErrorText(s32 driveStatus);

private:
    static char sNeighborhoodFile[kNameBytes];
    static char sProgramName[kProgramNameBytes];
    static s32  sLotNumber;
    static bool sTestFlag;
    static s32  sLanguage;
};

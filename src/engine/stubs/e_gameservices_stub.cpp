// Stand-in disc-error texts and save flag (replaced by the game shell and its save screen).
#include "ngc/e_gameservices.h"

#include <cstddef>

#include "sdk_dvd.h"
#include "sdk_os.h"

u32 SaveGameTarget::sSaveInProgress;

namespace {

template <size_t N>
struct WideText {
    char16_t units[N];
};

// Widens 8-bit text as the game's strings do, with sign extension: a letter of code 0xE9 becomes 0xFFE9.
template <size_t N>
constexpr WideText<N> Widen(const char (&text)[N])
{
    WideText<N> wide{};
    for (size_t i = 0; i < N; ++i)
        wide.units[i] = char16_t(s16(s8(text[i])));
    return wide;
}

enum Kind { kCoverOpen, kInsertDisc, kCannotRead, kKindCount };

// The texts in the console's 8-bit character set; a hexadecimal escape ends its string piece, so that the
// letters after it are not read as part of it.
constexpr auto kEnglish0 = Widen("The Disc Cover is open.\nTo continue playing, please close the Disc Cover.");
constexpr auto kEnglish1 = Widen("Please insert the disc of this game.");
constexpr auto kEnglish2 = Widen("The disc could not be read.\nPlease take the disc out, check it for dirt or "
                                 "scratches, and insert it again.");
constexpr auto kGerman0 = Widen("Der Disc-Deckel ist offen.\nBitte schlie\xDF" "e den Disc-Deckel, um "
                                "weiterzuspielen.");
constexpr auto kGerman1 = Widen("Bitte lege die Disc dieses Spiels ein.");
constexpr auto kGerman2 = Widen("Die Disc konnte nicht gelesen werden.\nBitte nimm die Disc heraus, pr\xFC" "fe sie "
                                "auf Schmutz oder Kratzer und lege sie wieder ein.");
constexpr auto kFrench0 = Widen("Le couvercle du lecteur est ouvert.\nVeuillez le refermer pour continuer la "
                                "partie.");
constexpr auto kFrench1 = Widen("Veuillez ins\xE9rer le disque de ce jeu.");
constexpr auto kFrench2 = Widen("Le disque n'a pas pu \xEAtre lu.\nRetirez le disque, v\xE9rifiez qu'il n'est ni "
                                "sale ni ray\xE9, puis r\xE9ins\xE9rez-le.");
constexpr auto kItalian0 = Widen("Il coperchio del disco \xE8 aperto.\nChiudi il coperchio per continuare a "
                                 "giocare.");
constexpr auto kItalian1 = Widen("Inserisci il disco di questo gioco.");
constexpr auto kItalian2 = Widen("Impossibile leggere il disco.\nEstrai il disco, controlla che non sia sporco o "
                                 "graffiato e reinseriscilo.");
constexpr auto kSpanish0 = Widen("La tapa del disco est\xE1 abierta.\nCierra la tapa para seguir jugando.");
constexpr auto kSpanish1 = Widen("Inserta el disco de este juego.");
constexpr auto kSpanish2 = Widen("No se ha podido leer el disco.\nSaca el disco, comprueba que no est\xE9 sucio ni "
                                 "rayado y vuelve a insertarlo.");
constexpr auto kDutch0 = Widen("Het disc-deksel is open.\nSluit het disc-deksel om verder te spelen.");
constexpr auto kDutch1 = Widen("Plaats de disc van dit spel.");
constexpr auto kDutch2 = Widen("De disc kan niet worden gelezen.\nVerwijder de disc, controleer hem op vuil of "
                               "krassen en plaats hem opnieuw.");
// The ROM font of a Japanese console has its own character set; these texts are kept in UTF-16.
constexpr char16_t kJapanese0[] = u"ディスクカバーが開いています。\nゲームを続けるにはディスクカバーを閉じてください。";
constexpr char16_t kJapanese1[] = u"このゲームのディスクを入れてください。";
constexpr char16_t kJapanese2[] = u"ディスクを読めませんでした。\nディスクの汚れや傷を確かめて、もう一度入れてください。";

constexpr const char16_t* kTexts[GameApplication::kLanguageCount][kKindCount] = {
    {kEnglish0.units, kEnglish1.units, kEnglish2.units},
    {kGerman0.units, kGerman1.units, kGerman2.units},
    {kFrench0.units, kFrench1.units, kFrench2.units},
    {kItalian0.units, kItalian1.units, kItalian2.units},
    {kSpanish0.units, kSpanish1.units, kSpanish2.units},
    {kDutch0.units, kDutch1.units, kDutch2.units},
    {kJapanese0, kJapanese1, kJapanese2},
};

} // namespace

u32 GameApplication::GetLanguageCode()
{
    switch (OSGetLanguage()) {
    case OS_LANG_GERMAN: return kGerman;
    case OS_LANG_FRENCH: return kFrench;
    case OS_LANG_DUTCH:  return kDutch;
    default:             return kEnglish;   // English, Spanish, Italian and anything else
    }
}

const char16_t* GameApplication::GetDiscErrorText(s32 driveStatus)
{
    Kind kind = driveStatus == DVD_STATE_COVER_OPEN                                       ? kCoverOpen
              : driveStatus == DVD_STATE_NO_DISK || driveStatus == DVD_STATE_WRONG_DISK ? kInsertDisc
                                                                                        : kCannotRead;
    return kTexts[GetLanguageCode()][kind];
}

// The disc-error texts in the console font's 16-bit codes, one table row a language.
#include <cstddef>

#include "app/startsettings.h"
#include "sdk_dvd.h"

namespace {

// Picks the disc-error message for a drive status in the console's language. The texts are written
// as UTF-8 literals and converted at compile time into fixed arrays of 16-bit units, which a table
// of language rows points to. A lookup therefore only chooses a column from the status and a row
// from the language, with no conversion or allocation while the error is shown.
template <size_t N>
struct FontText {
    char16_t units[N];
};

// The source text is UTF-8; the console font's codes are ASCII as is, the trademark sign 0x0099 and every
// other Western letter 0xFF00 plus its Windows-1252 code (the letters used here are the same in Latin-1).
template <size_t N>
constexpr FontText<N> Encode(const char (&utf8)[N])
{
    // Zero-filled, so the text ends in a 0: a character takes at least as many bytes as units,
    // which leaves the last unit untouched.
    FontText<N> out{};
    size_t      o = 0;
    for (size_t i = 0; i < N && utf8[i] != '\0';) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t code = c;
        // The lead byte gives the length. The three bytes E2 84 A2 become 0x2122, the two bytes C3
        // A9 become 0xE9. Four-byte characters are not handled.
        if (c >= 0xE0) {
            code = char32_t(c & 0x0F) << 12 | char32_t(utf8[i + 1] & 0x3F) << 6 | char32_t(utf8[i + 2] & 0x3F);
            i += 3;
        } else if (c >= 0xC0) {
            code = char32_t(c & 0x1F) << 6 | char32_t(utf8[i + 1] & 0x3F);
            i += 2;
        } else {
            i += 1;
        }
        // For example 0xE9 becomes 0xFFE9. Apart from the trademark sign a character must lie
        // below 0x100, since higher bits would merge into the 0xFF prefix: 0x153 would give
        // 0xFF53.
        out.units[o++] = code < 0x80 ? char16_t(code) : code == U'\u2122' ? char16_t(0x0099) : char16_t(0xFF00 | code);
    }
    return out;
}

// The order is the column order of the texts in each row.
enum Kind { kReadError, kCoverOpen, kInsertDisc, kKindCount };

constexpr auto kEnglishRead = Encode("The Game Disc could not be read.  Please read the console Instruction Booklet "
                                     "for more information.");
constexpr auto kEnglishCover = Encode("The Disc Cover is open.  If you want to continue the game, please close the "
                                      "Disc Cover.");
constexpr auto kEnglishInsert = Encode("Please insert The Kins™ 2 Game Disc.");
constexpr auto kFrenchRead = Encode("La lecture du disque a échoué. Veuillez vous référer au manuel d'instructions "
                                    "de la console pour de plus amples informations.");
constexpr auto kFrenchCover = Encode("Le couvercle est ouvert. Pour continuer à jouer, veuillez fermer le "
                                     "couvercle.");
constexpr auto kFrenchInsert = Encode("Veuillez insérer le disque \nLes Kins™ 2.");
constexpr auto kGermanRead = Encode("Diese Game Disc kann nicht gelesen werden. Bitte Bedienungsanleitung der "
                                    "Konsole lesen, um weitere Informationen zu erhalten.");
constexpr auto kGermanCover = Encode("Der Disc-Deckel ist geöffnet. Bitte den Disc-Deckel schließen, um mit dem "
                                     "Spiel fortzufahren.");
constexpr auto kGermanInsert = Encode("Bitte die \nDie Kins™ 2 Game Disc einlegen.");
constexpr auto kDutchRead = Encode("De disc kon niet worden gelezen. Lees de handleiding van de console voor meer "
                                   "informatie.");
constexpr auto kDutchCover = Encode("De disc-deksel is open. Sluit de disc-deksel als je verder wilt spelen.");
constexpr auto kDutchInsert = Encode("Plaats de disc van \nDe Kins™ 2.");

struct Row {
    s32             language;
    const char16_t* texts[kKindCount];
};

// English must stay first, because the lookup falls back to row 0.
constexpr Row kRows[] = {
    {StartSettings::kEnglish, {kEnglishRead.units, kEnglishCover.units, kEnglishInsert.units}},
    {StartSettings::kFrench, {kFrenchRead.units, kFrenchCover.units, kFrenchInsert.units}},
    {StartSettings::kGerman, {kGermanRead.units, kGermanCover.units, kGermanInsert.units}},
    {StartSettings::kDutch, {kDutchRead.units, kDutchCover.units, kDutchInsert.units}},
};

} // namespace

// The returned text has static storage, so the caller neither frees it nor has to copy it.
// GameInit installs this function as the application's disc-error text source.
const char16_t* StartSettings::GetDiscErrorText(s32 driveStatus)
{
    // A missing and a wrong disc share one text; a status not tested here reads as a read error.
    const Kind kind = driveStatus == DVD_STATE_NO_DISK || driveStatus == DVD_STATE_WRONG_DISK ? kInsertDisc
                    : driveStatus == DVD_STATE_COVER_OPEN                                     ? kCoverOpen
                                                                                              : kReadError;
    const s32 language = GetLanguageCode();
    for (const Row& row : kRows)
        if (row.language == language)
            return row.texts[kind];
    return kRows[0].texts[kind];   // a language without its own texts reads English
}

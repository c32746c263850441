// Text token expansion (see tokenexpansion.h): `WorldObjectImpl::ExpandTokens`, the parameter parser and
// the registry's text services behind their hooks.
#include "simulator/primitives/tokenexpansion.h"

#include "base/e_endian.h"
#include "household/ingredienttables.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/careermanager.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/worldglobals.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/gameflowflags.h"

namespace {

// Each hook is tested before it is called, so a null one has a defined result: $LocationName stays
// in the text, money and time come out as plain numbers, and a UI string comes out empty.
TextTokenHooks sTextTokenHooks;

constexpr s32 kMaxParameter = 0x7FFFFFFF;
constexpr u32 kFoodVariants = 6;

// Career texts: the level's two titles and its description, the career's track name.
constexpr u32 kLevelFirstTitleWord = 22;
constexpr u32 kLevelSecondTitleWord = 23;
constexpr u32 kLevelDescriptionWord = 24;
constexpr u32 kCareerTrackNameOffset = 8;   // word 2 of the career record
// Person data 65 is set while the person takes a career level's second title.
constexpr s32 kPersonDataSecondTitle = 65;

u32 UnitCount(const char16_t* text)
{
    // A null text counts as zero units, because the pointer is tested before each read.
    u32 n = 0;
    while (text && text[n] != 0)
        ++n;
    return n;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A run of digits at `at`, moved past; saturates instead of overflowing.
s32 ParseDigits(const RefWString& text, u32& at)
{
    // The value is clamped after each digit, so the 64-bit sum stays below about 2^31 * 10 and
    // cannot overflow. The digits after the clamp are still consumed: "99999999999" gives
    // 2147483647 and leaves `at` behind the whole run.
    s64 value = 0;
    while (at < text.Length() && IsDigit(text[at])) {
        value = value * 10 + (text[at] - u'0');
        if (value > kMaxParameter)
            value = kMaxParameter;
        ++at;
    }
    return s32(value);
}

void AppendPrepared(const PreparedWideText& text, RefWString& out)
{
    for (u32 i = 0; i < text.length; ++i)
        out.PushBack(text.At(i));
}

// The name shown for an object type: a person's own name, else the catalogue name.
void DisplayName(ObjectType* type, RefWString& out)
{
    // The person branch assigns while the other branch appends, so both give the same kind of
    // result only when `out` comes in empty. The passes ensure this by making a new string for
    // each occurrence.
    if (type->IsPerson())
        out = type->GetNameString();
    else
        AppendPrepared(type->GetCatalogName(), out);
}

// Big-endian units of a quick-data text appended; nothing for null.
void AppendUnits(const u8* units, u32 length, RefWString& out)
{
    // `length` counts 16-bit units, not bytes, hence the step of two bytes per unit.
    for (u32 i = 0; units && i < length; ++i)
        out.PushBack(char16_t(EBE::Read16(units + 2 * i)));
}

// A career text (big-endian units inside the career table); empty when the word names none.
void CareerText(u32 textWord, RefWString& out)
{
    u32 length = 0;
    const u8* units = gCareerManager ? gCareerManager->GetText(textWord, &length) : nullptr;
    AppendUnits(units, length, out);
}

// What a parameterized pass does with one occurrence.
enum class Outcome { kKeep, kReplace, kEndPass };

// Holds the state of one expansion: it edits the caller's text in place and keeps references and
// pointers to the caller's objects, so it must not outlive the call. Without a frame the stack
// object is taken as 0 and every token that reads a local stays as it is.
class Expansion {
public:
    Expansion(WorldObjectImpl& me, RefWString& text, StackFrame* frame, s16* neighborId, ObjectType** typeOut,
              bool placeholders)
        : mMe(me), mText(text), mFrame(frame), mNeighborId(neighborId), mTypeOut(typeOut),
          mPlaceholders(placeholders), mStackObject(frame ? frame->GetStackObject() : 0)
    {
    }

    void Run()
    {
        // The passes run one after another over the same text, so the order matters: text put in
        // by an earlier pass is searched by the later ones, and a name from $Neighbor that
        // contains "$Object" would be expanded again. Plain tokens match without a word boundary,
        // so "$Menu" becomes the name followed by "nu".
        PlainPass(u"$Neighbor", [this](RefWString& out) { return Neighbor(out); });
        PlainPass(u"$Me", [this](RefWString& out) { return Me(out); });
        PlainPass(u"$Object", [this](RefWString& out) { return ObjectName(mStackObject, out); });
        // LocalValid must come first in these conditions, since Local reads the frame unchecked. A
        // token without a parameter arrives with a = -1, fails the test and stays in the text, in
        // placeholder mode too.
        ParameterPass(u"$NameLocal", [this](s32 a, s32, RefWString& out) {
            return Keep(LocalValid(a) && ObjectName(Local(a), out));
        });
        ParameterPass(u"$LastNameLocal", [this](s32 a, s32, RefWString& out) { return Keep(LastName(a, out)); });
        ParameterPass(u"$Local", [this](s32 a, s32, RefWString& out) {
            return Keep(LocalValid(a) && Number(mPlaceholders ? TextTokens::kPlaceholderNumber : Local(a), out));
        });
        ParameterPass(u"$MoneyLocal", [this](s32 a, s32, RefWString& out) {
            return Keep(LocalValid(a) && Money(mPlaceholders ? TextTokens::kPlaceholderNumber : Local(a), out));
        });
        // Parameters 0 and 1 give the same total. The frame must exist although nothing is read
        // from it.
        ParameterPass(u"$PlayerFunds", [this](s32 a, s32, RefWString& out) {
            return Keep(mFrame && (a == 0 || a == 1) && gWorldGlobals && Money(gWorldGlobals->GetTotalFunds(), out));
        });
        // The parameter goes to the hook as it stands; it is not the index of a local.
        ParameterPass(u"$LocationName", [this](s32 a, s32, RefWString& out) {
            return Keep(mFrame && a >= 0 && sTextTokenHooks.locationName && sTextTokenHooks.locationName(a, out));
        });
        ParameterPass(u"$PlayerName", [](s32 a, s32, RefWString& out) { return Keep(PlayerName(a, out)); });
        FoodPass();
        ParameterPass(u"$JobName", [this](s32 a, s32 b, RefWString& out) { return Job(a, b, true, out); });
        ParameterPass(u"$JobDesc", [this](s32 a, s32 b, RefWString& out) { return Job(a, b, false, out); });
        ParameterPass(u"$JobTrackName", [this](s32 a, s32, RefWString& out) { return TrackName(a, out); });
        // Placeholder mode has no effect here: the real value of the local is formatted.
        ParameterPass(u"$TimeLocal", [this](s32 a, s32, RefWString& out) {
            if (!LocalValid(a))
                return Outcome::kKeep;
            char16_t units[TextTokens::kFormatUnits];
            FixedWString time(units, s32(TextTokens::kFormatUnits));
            TextTokens::FormatTime(Local(a), time);
            out = time.CStr();
            return Outcome::kReplace;
        });
    }

private:
    // A failed lookup skips just the one occurrence. Ending the whole pass is left to the career
    // tokens, which return kEndPass themselves.
    static Outcome Keep(bool replace) { return replace ? Outcome::kReplace : Outcome::kKeep; }

    // Puts the replacement over [at, at + length), cut so that the text stays within the limit, and answers
    // where the pass goes on: after the inserted text, so that a replacement is never searched by its own pass.
    u32 Replace(u32 at, u32 length, const RefWString& replacement)
    {
        // `kept` is what remains of the text without the token. If the text is exactly at the
        // limit and the token has 6 units, a 10-unit name is cut to 6. If `kept` alone reaches the
        // limit, room is 0 and the token is simply removed; the comparison also keeps the unsigned
        // subtraction from wrapping.
        const u32 kept = mText.Length() - length;
        const u32 room = kept < TextTokens::kMaxExpandedUnits ? TextTokens::kMaxExpandedUnits - kept : 0;
        const u32 count = replacement.Length() < room ? replacement.Length() : room;
        mText.Replace(at, length, replacement, 0, count);
        return at + count;
    }

    template <typename Make> void PlainPass(const char16_t* token, Make make)
    {
        const u32 length = UnitCount(token);
        u32 at = mText.Find(token, 0);
        while (at != RefWString::npos) {
            RefWString out;
            // After a failure the search must move on by at least one unit, or it would find the
            // same token forever.
            const u32 next = make(out) ? Replace(at, length, out) : at + 1;
            at = mText.Find(token, next);
        }
    }

    template <typename Make> void ParameterPass(const char16_t* token, Make make)
    {
        s32 length = 0, a = -1, b = -1;
        // `length` covers the token with its parameters, so "$Local:12" is replaced as a whole.
        // The search sets length, a and b afresh for each occurrence.
        s32 at = FindParameterizedToken(mText, token, 0, &length, &a, &b);
        while (at >= 0) {
            RefWString out;
            const Outcome outcome = make(a, b, out);
            if (outcome == Outcome::kEndPass)
                return;
            const u32 next = outcome == Outcome::kReplace ? Replace(u32(at), u32(length), out) : u32(at) + 1;
            at = FindParameterizedToken(mText, token, s32(next), &length, &a, &b);
        }
    }

    // The food name is looked up once and put in every occurrence; empty when anything is missing.
    void FoodPass()
    {
        // A separate flag is needed because an empty name is also a valid outcome: a failed lookup
        // is then not repeated. Without a $FoodName in the text no lookup takes place.
        bool looked = false;
        RefWString name;
        ParameterPass(u"$FoodName", [&](s32, s32, RefWString& out) {
            if (!looked) {
                looked = true;
                FoodName(name);
            }
            out = name;
            return Outcome::kReplace;
        });
    }

    void FoodName(RefWString& out) const
    {
        const IngredientDataTables* tables = IngredientDataTables::Instance();
        const u8* result = tables->FindFoodResult(mMe.GetDefaultArgument(0));
        if (!result)
            return;
        // Variants 1..6 name the food's names 1..6, every other value its base name (name 0).
        const s16 variant = mMe.GetDefaultArgument(1);
        u32 length = 0;
        const u8* units = tables->GetFoodName(result, variant >= 1 && u32(variant) <= kFoodVariants ? variant : 0, &length);
        RefWString name;
        AppendUnits(units, length, name);
        out = name;
    }

    bool LocalValid(s32 a) const { return mFrame && a >= 0 && a < mFrame->GetLocalCount(); }
    s16  Local(s32 a) const { return mFrame->GetLocals()[a]; }

    // The last successful lookup wins, in the order of the passes and not of the text: a type from
    // $LastNameLocal replaces one from $Neighbor. Nothing is written when no lookup succeeds or in
    // placeholder mode, so the caller must set a starting value. $Me does not report its type.
    void StoreType(ObjectType* type)
    {
        if (mTypeOut)
            *mTypeOut = type;
    }

    bool Neighbor(RefWString& out)
    {
        if (mPlaceholders) {
            out = TextTokens::kNeighborPlaceholder;
            return true;
        }
        // Here the stack object's value is taken as a neighbour id, while $Object takes the same
        // value as an object id.
        ObjectType* type = gNeighborhood ? gNeighborhood->GetNeighborType(mStackObject) : nullptr;
        if (!type)
            return false;
        StoreType(type);
        DisplayName(type, out);
        if (mNeighborId)
            *mNeighborId = mStackObject;
        return true;
    }

    bool Me(RefWString& out)
    {
        // Placeholder mode is not consulted, so $Me shows the real name even then.
        ObjectType* type = mMe.GetObjectType();
        if (!type)
            return false;
        DisplayName(type, out);
        return true;
    }

    bool ObjectName(s16 id, RefWString& out)
    {
        if (mPlaceholders) {
            out = TextTokens::kObjectPlaceholder;
            return true;
        }
        WorldObjectImpl* object = mMe.FindObjectById(id);
        ObjectType* type = object ? object->GetObjectType() : nullptr;
        if (!type)
            return false;
        StoreType(type);
        DisplayName(type, out);
        return true;
    }

    bool LastName(s32 a, RefWString& out)
    {
        if (!LocalValid(a))
            return false;
        if (mPlaceholders) {
            out = TextTokens::kObjectPlaceholder;
            return true;
        }
        WorldObjectImpl* object = mMe.FindObjectById(Local(a));
        ObjectType* type = object ? object->GetObjectType() : nullptr;
        if (!type)
            return false;
        // The type is reported before the person test, so an object that is no person still
        // changes the caller's type although its token stays.
        StoreType(type);
        if (!type->IsPerson())
            return false;
        out = type->GetAltNameString();
        return true;
    }

    static bool Number(s32 value, RefWString& out)
    {
        char16_t units[TextTokens::kFormatUnits];
        FixedWString number(units, s32(TextTokens::kFormatUnits));
        number.AppendInt(value);
        out = number.CStr();
        return true;
    }

    static bool Money(s32 amount, RefWString& out)
    {
        char16_t units[TextTokens::kFormatUnits];
        FixedWString money(units, s32(TextTokens::kFormatUnits));
        TextTokens::FormatMoney(amount, money);
        out = money.CStr();
        return true;
    }

    static bool PlayerName(s32 player, RefWString& out)
    {
        // Players count from 1 in the text and from 0 in the arrays, so player 2 reads entry 1.
        // The range test must precede the array access.
        if ((player != 1 && player != 2) || !gGameFlowFlags.playerRefSet[player - 1])
            return false;
        ::Neighbor* neighbor = NeighborRef::Resolve(gGameFlowFlags.playerRef[player - 1]);
        ObjectType* type = neighbor ? neighbor->GetPersonType() : nullptr;
        if (!type)
            return false;
        out = type->GetNameString();
        return true;
    }

    // The career whose id is local a; null (the pass ends) when there is none.
    const u8* Career(s32 a) const { return gCareerManager ? gCareerManager->FindCareer(u32(s32(Local(a)))) : nullptr; }

    // For "$JobName:0:1", local 0 holds the career id and local 1 the level. An unknown career
    // ends this pass and leaves its later occurrences too, but the passes for other tokens still
    // run; an unknown level skips one occurrence. A level whose text is empty still replaces the
    // token, which then disappears.
    Outcome Job(s32 a, s32 b, bool title, RefWString& out)
    {
        if (!LocalValid(a) || !LocalValid(b))
            return Outcome::kKeep;
        const u8* career = Career(a);
        if (!career)
            return Outcome::kEndPass;
        const u8* level = gCareerManager->GetLevel(career, Local(b));
        if (!level)
            return Outcome::kKeep;
        u32 word = kLevelDescriptionWord;
        if (title) {
            // The title depends on the object running the expansion; one without a person
            // interface gets the first title.
            Person* person = PersonFacetOf(&mMe);
            word = person && person->GetPersonData(kPersonDataSecondTitle) != 0 ? kLevelSecondTitleWord
                                                                                : kLevelFirstTitleWord;
        }
        CareerText(gCareerManager->GetLevelWord(level, word), out);
        return Outcome::kReplace;
    }

    Outcome TrackName(s32 a, RefWString& out)
    {
        if (!LocalValid(a))
            return Outcome::kKeep;
        const u8* career = Career(a);
        if (!career)
            return Outcome::kEndPass;
        CareerText(EBE::Read32(career + kCareerTrackNameOffset), out);
        return Outcome::kReplace;
    }

    WorldObjectImpl& mMe;
    RefWString&      mText;
    StackFrame*      mFrame;
    s16*             mNeighborId;
    ObjectType**     mTypeOut;
    bool             mPlaceholders;
    s16              mStackObject;
};

} // namespace

// Replaces the whole set at once, so a hook left null in the new set falls back even if it was set
// before.
void TextTokens::SetHooks(const TextTokenHooks& hooks) { sTextTokenHooks = hooks; }

const TextTokenHooks& TextTokens::GetHooks() { return sTextTokenHooks; }

void TextTokens::FormatMoney(s32 amount, FixedWString& out)
{
    out.Clear();
    if (sTextTokenHooks.formatMoney)
        sTextTokenHooks.formatMoney(amount, out, 0);
    else
        out.AppendInt(amount);
}

void TextTokens::FormatTime(s32 hour, FixedWString& out)
{
    out.Clear();
    if (sTextTokenHooks.formatTime)
        sTextTokenHooks.formatTime(hour, 0, out);
    else
        out.AppendInt(hour);
}

void TextTokens::GetUIString(const char* key, RefWString& out)
{
    out = RefWString();
    if (sTextTokenHooks.uiString)
        sTextTokenHooks.uiString(key, out);
}

s32 FindParameterizedToken(const RefWString& text, const char16_t* token, s32 start, s32* length, s32* a, s32* b)
{
    *a = -1;
    *b = -1;
    *length = 0;
    // A start equal to the length is valid: it occurs when the previous replacement ended the
    // text, and finds nothing.
    if (start < 0 || u32(start) > text.Length())
        return -1;
    const u32 found = text.Find(token, u32(start));
    if (found == RefWString::npos)
        return -1;
    u32 at = found + UnitCount(token);
    // "$Local:12,3" gives a = 12, b = 3 and length 11. A first colon counts towards the length
    // even without digits, so "$FoodName: x" loses its colon when replaced.
    if (at < text.Length() && text[at] == u':') {
        ++at;
        if (at < text.Length() && IsDigit(text[at]))
            *a = ParseDigits(text, at);
        // A second separator is taken only when a digit follows, so the last colon of "$Local:5: "
        // remains as punctuation. It is tested even when a is absent: "$Local:,3" gives a = -1 and
        // b = 3.
        const char16_t separator = text[at];
        if ((separator == u':' || separator == u',') && IsDigit(text[at + 1])) {
            ++at;
            *b = ParseDigits(text, at);
        }
    }
    *length = s32(at - found);
    return s32(found);
}

// `frame`, `neighborId` and `type` may each be null. The two outputs are written only when a token
// resolves to a real neighbour or object.
void WorldObjectImpl::ExpandTokens(RefWString& text, StackFrame* frame, s16* neighborId, ObjectType** type,
                                   bool placeholders)
{
    Expansion(*this, text, frame, neighborId, type, placeholders).Run();
}

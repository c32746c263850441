// The texts of a want or fear (see wantfear.h): the category's strings in the want/fear object's text list,
// with placeholders filled in.
//
// String numbers pair up: an odd number is a long form, the next even number its short form. A definition
// with its own text number t uses t + 1 (t + 2 short); otherwise the category's defaults: 1 without a
// target, 3 with one. Placeholders, each replaced wherever it occurs, in this order: the category's own
// ("$kin" the name of the target neighbour, or "$category", "$career", "$skill", "$relationship",
// "$motive", "$foodeffect" from the registry's category names), "$int" the amount, "$moneyHundreds" the
// money text of a hundred times the amount, "$money" that of the amount, "$me" the subject's name. Text a
// placeholder inserts is not searched again for that placeholder, so a name holding "$me" stays as typed.
#include "simulator/people/wantfear.h"

#include "foundation/refstring.h"
#include "simulator/objectdata/objectresourcefactory.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/stringtable.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/wantfeardatabase.h"
#include "simulator/primitives/tokenexpansion.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"

using namespace WantFearFields;

namespace {

constexpr s32 kFormatUnits = 256;
constexpr const char16_t* kNoObjectText = u"<No Want Fears Object>";
constexpr const char16_t* kUnknownKin = u"<??? Kin>";

std::u16string Widen(const char* text)
{
    std::u16string out;
    for (const char* c = text; c && *c; ++c)
        out.push_back(char16_t(u8(*c)));
    return out;
}

std::u16string FromRef(const RefWString& text) { return std::u16string(text.CStr(), text.Length()); }

std::u16string Money(s32 amount)
{
    char16_t buffer[kFormatUnits];
    FixedWString text(buffer, kFormatUnits);
    // The registry's money format, with the currency symbol, as the text tokens reach it; without it a plain
    // decimal number.
    const TextTokenHooks& hooks = TextTokens::GetHooks();
    if (hooks.formatMoney) {
        hooks.formatMoney(amount, text, 1);
    } else {
        text.Clear();
        text.AppendInt(amount);
    }
    return std::u16string(text.CStr(), size_t(text.Length()));
}

std::u16string Decimal(s32 value, bool sign)
{
    std::u16string out = Widen(std::to_string(value).c_str());
    if (sign && value >= 0)
        out.insert(out.begin(), u'+');
    return out;
}

// Every occurrence of `token` in text by `value`; the search resumes after what was inserted.
void ReplaceAll(std::u16string& text, const std::u16string& token, const std::u16string& value)
{
    size_t at = 0;
    while ((at = text.find(token, at)) != std::u16string::npos) {
        text.replace(at, token.size(), value);
        at += value.size();
    }
}

const char16_t* PlaceholderToken(s32 type)
{
    switch (type) {
    case WantFear::kPlaceholderCategory: return u"$category";
    case WantFear::kPlaceholderCareer: return u"$career";
    case WantFear::kPlaceholderSkill: return u"$skill";
    case WantFear::kPlaceholderPerson: return u"$kin";
    case WantFear::kPlaceholderRelationship: return u"$relationship";
    case WantFear::kPlaceholderMotive: return u"$motive";
    case WantFear::kPlaceholderFoodEffect: return u"$foodeffect";
    default: return nullptr;
    }
}

std::u16string NeighborName(u16 number)
{
    const Neighbor* neighbor = gNeighborhood ? gNeighborhood->GetNeighborById(number) : nullptr;
    if (!neighbor)
        return kUnknownKin;
    if (const ObjectType* type = neighbor->GetPersonType(); type && type->HasNameString())
        return FromRef(type->GetNameString());
    return Widen(neighbor->GetName());
}

} // namespace

bool WantFear::GetText(const u8* category, s32 n, std::u16string& out)
{
    out.clear();
    if (!category || CategoryTextList(category) == 0)
        return false;
    WorldObjectImpl* object = gObjectModule ? gObjectModule->FindObjectByTypeId(kWantFearObjectType) : nullptr;
    if (!object) {
        out = kNoObjectText;
        return false;
    }
    const TreeSource* source = object->GetTypeTreeSource();
    const s32 fileId = source ? source->GetPrivateFileId() : -1;
    const ResourceKey key{u32(fileId), CategoryTextList(category)};
    StringTable* table = ObjectResourceFactory::Instance()->Create<StringTable>(key);
    if (!table)
        return false;
    bool found = false;
    if (table->LoadKey(key) && n >= 1 && u32(n) <= table->GetStringCount()) {
        if (const char* text = table->GetString(u32(n))) {
            out = Widen(text);
            found = true;
        }
    }
    static_cast<ObjectDataFace*>(table)->Release();
    return found;
}

std::u16string WantFear::ExpandText(WorldObjectImpl* subject, bool shortForm) const
{
    std::u16string text;
    if (!mDefinition)
        return text;
    const u8* category = GetCategory();
    const u16 target = GetTarget();
    const u8 own = DefinitionText(mDefinition);
    bool found = false;
    if (own != 0 && (!(DefinitionFlags(mDefinition) & kFlagOwnTarget) || target != 0))
        found = GetText(category, s32(own) + 1 + (shortForm ? 1 : 0), text);
    if (!found)
        GetText(category, (target == 0 ? 1 : 3) + (shortForm ? 1 : 0), text);

    const s32 type = category ? s32(CategoryPlaceholder(category)) : s32(kPlaceholderNone);
    if (const char16_t* token = PlaceholderToken(type)) {
        std::u16string value;
        if (type == kPlaceholderPerson) {
            value = NeighborName(target);
        } else if (GetHooks().categoryString) {
            RefWString name;
            GetHooks().categoryString(type, target, name);
            value = FromRef(name);
        }
        ReplaceAll(text, token, value);
    }
    const s32 amount = DefinitionAmount(mDefinition);
    ReplaceAll(text, u"$int", Decimal(amount, false));
    ReplaceAll(text, u"$moneyHundreds", Money(amount * 100));
    ReplaceAll(text, u"$money", Money(amount));
    const ObjectType* subjectType = subject ? subject->GetObjectType() : nullptr;
    if (subjectType)
        ReplaceAll(text, u"$me", FromRef(subjectType->GetNameString()));

    if (!shortForm)
        text += u" (" + Decimal(DefinitionPoints(mDefinition), true) + u")";
    return text;
}

// The sample disc's body-parts catalogue and the people's descriptions (see sample_bodyparts.h).
#include "sample_bodyparts.h"
#include "sample_cak_stage.h"

#include <cctype>
#include <set>
#include <sstream>
#include <type_traits>

#include "description/kinparts.h"
#include "resource/e_resource.h"

namespace sampledisc {

namespace {

using kinpartstest::Part;

// How a field of a part record is written: a name's id, a list of names' ids, a list of bytes, one byte, a
// float (unlock ids) or a whole word (a tattoo's region).
enum class FieldKind { kName, kNames, kBytes, kByte, kFloat, kWord };

// One "key=value" of a bodyparts.txt line: the key, the byte offset of the value in the part
// record, and the kind, by which AddField picks both the check on the text and the Part call that
// writes it. A wrong offset is not noticed here: the value simply lands on another member of the
// record.
struct FieldSpec {
    const char* name;
    u32         offset;
    FieldKind   kind;
};

// One array of a gender's catalogue: the first field of a source line selects it by name, and word
// is the index into the gender's arrays where ReadBodyPartsSource stores the finished part. The
// fields list is the full set of keys such a line may give.
struct ArraySpec {
    const char*            name;
    u32                    word;
    std::vector<FieldSpec> fields;
};

// The fields shared by the one-model arrays (facial features, vests and scarves, glasses, necklaces).
std::vector<FieldSpec> SingleModelFields()
{
    // Offset 8 has no key, so a source line cannot set it. The texture and mask keys take
    // comma-separated names, while the model and icon take one name each.
    return {{"model", 0, FieldKind::kName}, {"icon", 4, FieldKind::kName}, {"unlock", 12, FieldKind::kFloat},
            {"tex", 16, FieldKind::kNames}, {"mask", 20, FieldKind::kNames}};
}

// The table that gives the source file its grammar: a new key needs only a new entry here. Flags
// may sit side by side within one word, as "uncovered", "hidesplayer" and "armover" of "outer" do
// at bytes 28, 29 and 30, so those must stay kByte; a kWord write at 28 would cover all three.
const std::vector<ArraySpec>& ArraySpecs()
{
    using K = FieldKind;
    // Built once, on the first call, and kept for the program's life, so the pointers that
    // ReadBodyPartsSource takes into it while it handles a line stay valid.
    static const std::vector<ArraySpec> specs = {
        {"facial", kinpartstest::kFacial, SingleModelFields()},
        {"tattoo", kinpartstest::kTattoo,
         {{"tex", 0, K::kName}, {"icon", 4, K::kName}, {"region", 8, K::kWord}, {"unlock", 16, K::kFloat}}},
        {"inner", kinpartstest::kInner,
         {{"torso", 0, K::kName}, {"long", 4, K::kName}, {"icon", 8, K::kName}, {"torsotex", 12, K::kNames},
          {"torsomask", 16, K::kNames}, {"longtex", 20, K::kNames}, {"rolledtex", 28, K::kNames},
          {"rolledmask", 32, K::kNames}, {"shorttex", 36, K::kNames}, {"shortmask", 40, K::kNames},
          {"bare", 44, K::kBytes}, {"unlock", 52, K::kFloat}, {"half", 56, K::kName}, {"rolled", 60, K::kName},
          {"short", 64, K::kName}}},
        {"middle", kinpartstest::kMiddle,
         {{"style0", 0, K::kName}, {"style1", 4, K::kName}, {"style2", 8, K::kName}, {"style3", 12, K::kName},
          {"style4", 16, K::kName}, {"style5", 20, K::kName}, {"collar1", 24, K::kName}, {"collar0", 28, K::kName},
          {"long", 32, K::kName}, {"rolled", 36, K::kName}, {"short", 40, K::kName}, {"icon", 44, K::kName},
          {"armover", 48, K::kByte}, {"opentex", 52, K::kNames}, {"openmask", 56, K::kNames},
          {"closedtex", 60, K::kNames}, {"closedmask", 64, K::kNames}, {"longtex", 68, K::kNames},
          {"longmask", 72, K::kNames}, {"rolledtex", 76, K::kNames}, {"rolledmask", 80, K::kNames},
          {"shorttex", 84, K::kNames}, {"shortmask", 88, K::kNames}, {"bare", 92, K::kBytes},
          {"unlock", 96, K::kFloat}}},
        {"outer", kinpartstest::kOuter,
         {{"closed", 0, K::kName}, {"open", 4, K::kName}, {"collar0", 8, K::kName}, {"collar1", 12, K::kName},
          {"long", 16, K::kName}, {"rolled", 20, K::kName}, {"icon", 24, K::kName}, {"uncovered", 28, K::kByte},
          {"hidesplayer", 29, K::kByte}, {"armover", 30, K::kByte}, {"opentex", 32, K::kNames},
          {"openmask", 36, K::kNames}, {"closedtex", 40, K::kNames}, {"closedmask", 44, K::kNames},
          {"longtex", 48, K::kNames}, {"longmask", 52, K::kNames}, {"rolledtex", 56, K::kNames},
          {"rolledmask", 60, K::kNames}, {"bare", 64, K::kBytes}, {"unlock", 68, K::kFloat},
          {"collar2", 76, K::kName}, {"collar3", 80, K::kName}, {"collarhood0", 84, K::kByte},
          {"collarhood1", 85, K::kByte}, {"collarhood2", 86, K::kByte}, {"collarhood3", 87, K::kByte},
          {"hoodtex", 88, K::kNames}, {"hoodmask", 92, K::kNames}, {"torsohood0", 96, K::kByte},
          {"torsohood1", 97, K::kByte}}},
        {"lower", kinpartstest::kLower,
         {{"long", 0, K::kName}, {"rolled", 4, K::kName}, {"short", 8, K::kName}, {"capri", 12, K::kName},
          {"icon", 16, K::kName}, {"longtex", 20, K::kNames}, {"longmask", 24, K::kNames},
          {"rolledtex", 28, K::kNames}, {"rolledmask", 32, K::kNames}, {"shorttex", 36, K::kNames},
          {"shortmask", 40, K::kNames}, {"capritex", 44, K::kNames}, {"caprimask", 48, K::kNames},
          {"unlock", 52, K::kFloat}}},
        {"shoes", kinpartstest::kShoes,
         {{"model", 0, K::kName}, {"boottop", 4, K::kName}, {"icon", 8, K::kName}, {"tex", 12, K::kNames},
          {"mask", 16, K::kNames}, {"unlock", 20, K::kFloat}}},
        {"head", kinpartstest::kHead, {{"model", 0, K::kName}, {"unlock", 4, K::kFloat}}},
        {"hair", kinpartstest::kHair,
         {{"top", 0, K::kName}, {"bottom", 4, K::kName}, {"acc1", 8, K::kName}, {"acc2", 12, K::kName},
          {"acc3", 16, K::kName}, {"icon", 20, K::kName}, {"tex", 24, K::kNames}, {"mask", 28, K::kNames},
          {"unlock", 36, K::kFloat}}},
        {"hat", kinpartstest::kHat,
         {{"normal", 0, K::kName}, {"side", 4, K::kName}, {"back", 8, K::kName}, {"tilt", 12, K::kName},
          {"icon", 16, K::kName}, {"tex", 20, K::kNames}, {"mask", 24, K::kNames}, {"unlock", 32, K::kFloat}}},
        {"belt", kinpartstest::kBelt,
         {{"model", 0, K::kName}, {"player", 4, K::kName}, {"earbuds", 8, K::kName}, {"icon", 12, K::kName},
          {"tex", 16, K::kNames}, {"mask", 20, K::kNames}, {"unlock", 28, K::kFloat}}},
        {"vest", kinpartstest::kVest, SingleModelFields()},
        {"glasses", kinpartstest::kGlasses, SingleModelFields()},
        {"necklace", kinpartstest::kNecklace, SingleModelFields()},
        {"arm", kinpartstest::kArm,
         {{"model1", 0, K::kName}, {"model2", 4, K::kName}, {"model3", 8, K::kName}, {"icon", 12, K::kName},
          {"unlock", 20, K::kFloat}, {"tex", 24, K::kNames}, {"mask", 28, K::kNames}}},
    };
    return specs;
}

// Cuts at each comma without trimming spaces. Empty text gives no items, "a,,b" gives an empty
// item in the middle, and "a," gives just "a", because getline yields nothing after a final comma.
// Callers therefore check both the count and each item.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream split(text);
    for (std::string item; std::getline(split, item, ',');)
        items.push_back(item);
    return items;
}

// A model or texture name: letters, digits and '_'; its id is the resource id of the name.
bool AssetName(const std::string& text)
{
    // Refusing the empty name here is also what rejects a list with a gap, such as "a,,b".
    if (text.empty())
        return false;
    // The cast to u8 matters: isalnum is undefined for a negative char, which a byte above 127
    // becomes where char is signed.
    for (char c : text)
        if (!(std::isalnum(u8(c)) || c == '_'))
            return false;
    return true;
}

// Parses one value by its kind and writes it at the field's offset. Every check comes before the
// write, and lists are gathered whole first, so a refused value leaves the part as it was. It
// returns only false; the caller words the message, since it knows the line.
bool AddField(const FieldSpec& spec, const std::string& value, Part* part)
{
    switch (spec.kind) {
    case FieldKind::kName:
        if (!AssetName(value))
            return false;
        part->Word(spec.offset, EResourceNameToId(value.c_str()));
        return true;
    case FieldKind::kNames: {
        std::vector<u32> ids;
        for (const std::string& item : SplitList(value)) {
            if (!AssetName(item))
                return false;
            ids.push_back(EResourceNameToId(item.c_str()));
        }
        // Reached with no ids when the value is empty, as in "tex=": a list is either left out of
        // the line or has at least one name.
        if (ids.empty())
            return false;
        part->List(spec.offset, ids);
        return true;
    }
    case FieldKind::kBytes: {
        std::vector<u8> bytes;
        for (const std::string& item : SplitList(value)) {
            long long n = 0;
            // The limit of 255 lets the cast to u8 below keep the value unchanged.
            if (!ParseWhole(item, 10, 0, 255, &n))
                return false;
            bytes.push_back(u8(n));
        }
        if (bytes.empty())
            return false;
        part->ByteList(spec.offset, bytes);
        return true;
    }
    case FieldKind::kByte: {
        long long n = 0;
        // A byte field is a flag, so nothing but 0 and 1 is taken.
        if (!ParseWhole(value, 10, 0, 1, &n))
            return false;
        part->Byte(spec.offset, u8(n));
        return true;
    }
    case FieldKind::kFloat: {
        long long n = 0;
        // The value is written in the source as a whole number but stored as a float; up to
        // 1000000 each whole number has an exact float, so the id survives the conversion.
        if (!ParseWhole(value, 10, 0, 1000000, &n))
            return false;
        part->Float(spec.offset, f32(n));
        return true;
    }
    case FieldKind::kWord: {
        long long n = 0;
        if (!ParseWhole(value, 10, 0, 2, &n))
            return false;
        part->Word(spec.offset, u32(n));
        return true;
    }
    }
    // Each case above returns, so this is reached only with a kind outside the enum.
    return false;
}

} // namespace

// Reads line by line with one piece of state, the current gender: a "gender" line switches it and
// each later part line is added to that gender's arrays. On failure the parts of earlier lines
// remain in `out`, so its content counts only when the result is true. A gender that is never
// named just keeps its arrays empty.
bool ReadBodyPartsSource(const std::string& sources, BodyPartsSource* out, std::string* problem)
{
    *out = BodyPartsSource();
    // Lives outside the callback because it must carry over from line to line; -1 means that no
    // "gender" line has come yet.
    s32 gender = -1;
    bool seen[2] = {false, false};
    return ReadSourceFields(sources + "/bodyparts.txt", problem, [&](const auto& fields, const std::string& where) {
        if (fields[0] == "gender") {
            // Female is 0 and male is 1, the same index MissingParts derives from a description's
            // isMale. A line with a third field fails the size test and gives -1.
            const s32 g = fields.size() == 2 && fields[1] == "female" ? 0 : fields.size() == 2 && fields[1] == "male" ? 1 : -1;
            // The sign is tested first so that seen is never indexed with -1.
            if (g < 0 || seen[g]) {
                *problem = where + "not \"gender<tab>female\" or \"gender<tab>male\" given once each";
                return false;
            }
            seen[g] = true;
            gender = g;
            return true;
        }
        const ArraySpec* array = nullptr;
        for (const ArraySpec& spec : ArraySpecs())
            if (fields[0] == spec.name)
                array = &spec;
        // A non-null array here means that the name was known and the gender was lacking, which is
        // how the message below is chosen.
        if (!array || gender < 0) {
            *problem = where + (array ? "a part before any \"gender\" line" : "unknown array \"" + fields[0] + "\"");
            return false;
        }
        // A fresh part for each line, so nothing carries over from the line before; keys that are
        // not given are simply not written.
        Part part;
        // Keys already used on this line, so that a repeated key is refused instead of overwriting
        // the first value.
        std::set<std::string> given;
        for (size_t i = 1; i < fields.size(); ++i) {
            const size_t equals = fields[i].find('=');
            // Without an '=' the position is npos and the key is the whole text; the test below
            // then refuses it.
            const std::string key = fields[i].substr(0, equals);
            const FieldSpec* field = nullptr;
            for (const FieldSpec& spec : array->fields)
                if (key == spec.name)
                    field = &spec;
            // The order of the tests matters: npos is ruled out before equals + 1 could wrap to 0,
            // the null field before it is dereferenced, and a repeated key before AddField writes.
            // For "tex=a,b" the key is "tex" and AddField gets "a,b".
            if (equals == std::string::npos || !field || !given.insert(key).second ||
                !AddField(*field, fields[i].substr(equals + 1), &part)) {
                *problem = where + "\"" + fields[i] + "\" is not a field of \"" + array->name +
                           "\" given once with a well-formed value";
                return false;
            }
        }
        // The position in the array is the part's index, which descriptions refer to: the third
        // "hat" line under "female" becomes hat 2 of gender 0. Moving or inserting lines in the
        // source therefore changes what existing descriptions select.
        out->genders[gender].arrays[array->word].push_back(part);
        return true;
    });
}

Bytes BodyPartsQuickData(const BodyPartsSource& source) { return CreateAKinQuickData(source, CakStageSource()); }

// ---- Descriptions -------------------------------------------------------------------------------------------

namespace {

// A field of a description line: its key, and how it is set from the value.
struct DescriptionField {
    // The setter is a plain function pointer, so a lambda in the table must capture nothing; the
    // SetWhole instances fit the same signature.
    const char* key;
    bool (*set)(const std::string& value, KinDescription& d);
};

bool Whole(const std::string& value, long long low, long long high, long long* n)
{
    return ParseWhole(value, 10, low, high, n);
}

// One setter for every whole-number member: the member and its limits are template arguments, so
// each table entry becomes its own function. With limits 0 and 3, "3" is stored, while "4" returns
// false and leaves the member alone.
template <auto Field, long long Low, long long High> bool SetWhole(const std::string& value, KinDescription& d)
{
    long long n = 0;
    if (!Whole(value, Low, High, &n))
        return false;
    // The decltype of the member access is a reference, so the reference is stripped to cast to
    // the member's own type. The limits in the table must fit that type, since the cast would cut
    // a larger value silently.
    d.*Field = static_cast<std::remove_reference_t<decltype(d.*Field)>>(n);
    return true;
}

// Takes exactly Count items. They are stored as they are read, so with limits 0 to 127 the value
// "1,2,200" writes the first two and then fails.
template <size_t Count, long long Low, long long High>
bool SetWholes(const std::string& value, u8* out)
{
    const std::vector<std::string> items = SplitList(value);
    if (items.size() != Count)
        return false;
    for (size_t i = 0; i < Count; ++i) {
        long long n = 0;
        if (!Whole(items[i], Low, High, &n))
            return false;
        out[i] = u8(n);
    }
    return true;
}

bool SetMorphs(const std::string& value, KinDescription& d)
{
    // The pointers and the maxima run in the same order as the items of the value, so all three
    // must change together. The largest accepted value is "2,2,2,7,3,3,3,3"; fractions such as 1.5
    // are allowed, as these are reals.
    f32* morphs[8] = {&d.morphTorso, &d.morphArms, &d.morphLegs, &d.morphHead,
                      &d.morphEyes,  &d.morphNose, &d.morphLips, &d.morphChin};
    const f32 maxima[8] = {2, 2, 2, 7, 3, 3, 3, 3};
    const std::vector<std::string> items = SplitList(value);
    if (items.size() != 8)
        return false;
    for (size_t i = 0; i < 8; ++i)
        if (!ParseReal(items[i], 0.0f, maxima[i], morphs[i]))
            return false;
    return true;
}

// The keys of a description with their ranges. A range such as 0 to 127 checks just the number
// itself; whether the catalogue has a part at that index is for MissingParts to find out.
const std::vector<DescriptionField>& DescriptionFields()
{
    using D = KinDescription;
    static const std::vector<DescriptionField> fields = {
        {"gender", [](const std::string& v, D& d) {
             if (v != "female" && v != "male")
                 return false;
             d.isMale = v == "male" ? 1 : 0;
             return true;
         }},
        {"body", SetWhole<&D::bodyType, 0, 2>},
        {"skin", SetWhole<&D::skinColor, 0, 10>},
        {"head", SetWhole<&D::head, 0, 127>},
        {"facial", SetWhole<&D::facialFeature, 0, 127>},
        {"glasses", SetWhole<&D::glasses, 0, 127>},
        {"glassestex", SetWhole<&D::glassesTexture, 0, 127>},
        {"hair", SetWhole<&D::hair, 0, 127>},
        {"hairtex", SetWhole<&D::hairTexture, 0, 127>},
        {"hairstyle", SetWhole<&D::hairStyle, 0, 3>},
        {"hairbottom", SetWhole<&D::m_bHairBottomDisplayed, 0, 1>},
        {"inner", SetWhole<&D::innerLayerTorso, 0, 127>},
        {"innertex", SetWhole<&D::innerLayerTexture, 0, 127>},
        {"innerstyle", SetWhole<&D::innerLayerTorsoStyle, 0, 1>},
        {"innersleeve", SetWhole<&D::innerLayerSleeveStyle, 0, 3>},
        {"mid", SetWhole<&D::midLayerTorso, 0, 127>},
        {"midtex", SetWhole<&D::midLayerTexture, 0, 127>},
        {"midstyle", SetWhole<&D::midLayerTorsoStyle, 0, 5>},
        {"midcollar", SetWhole<&D::midLayerCollarStyle, 0, 1>},
        {"midsleeve", SetWhole<&D::midLayerSleeveStyle, 0, 3>},
        {"outer", SetWhole<&D::outerLayerTorso, 0, 127>},
        {"outertex", SetWhole<&D::outerLayerTexture, 0, 127>},
        {"outerstyle", SetWhole<&D::outerLayerTorsoStyle, 0, 1>},
        {"outercollar", SetWhole<&D::outerLayerCollarStyle, 0, 3>},
        {"outersleeve", SetWhole<&D::outerLayerSleeveStyle, 0, 3>},
        {"lower", SetWhole<&D::lowerBody, 0, 127>},
        {"lowertex", SetWhole<&D::lowerBodyTexture, 0, 127>},
        {"lowerstyle", SetWhole<&D::lowerBodyStyle, 0, 3>},
        {"shoes", SetWhole<&D::shoes, 0, 127>},
        {"shoestex", SetWhole<&D::shoesTexture, 0, 127>},
        {"boottop", SetWhole<&D::bootTopDisplayed, 0, 1>},
        {"hat", SetWhole<&D::hat, 0, 127>},
        {"hattex", SetWhole<&D::hatTexture, 0, 127>},
        {"hatstyle", SetWhole<&D::hatStyle, 0, 3>},
        {"belt", SetWhole<&D::belt, 0, 127>},
        {"belttex", SetWhole<&D::beltTexture, 0, 127>},
        {"player", SetWhole<&D::musicPlayerDisplayed, 0, 1>},
        {"earbuds", SetWhole<&D::earBudsDisplayed, 0, 1>},
        {"vest", SetWhole<&D::vestScarf, 0, 127>},
        {"vesttex", SetWhole<&D::vestScarfTexture, 0, 127>},
        {"arm", SetWhole<&D::armAccessory, 0, 127>},
        {"armtex", SetWhole<&D::armAccessoryTexture, 0, 127>},
        {"armstyle", SetWhole<&D::armAccessoryStyle, 0, 2>},
        {"necklace", SetWhole<&D::necklaceEarring, 0, 127>},
        {"necklacetex", SetWhole<&D::necklaceTexture, 0, 127>},
        {"tattoos", [](const std::string& v, D& d) { return SetWholes<3, 0, 127>(v, d.tattoos); }},
        {"personality", [](const std::string& v, D& d) { return SetWholes<5, 0, 10>(v, d.personality); }},
        {"aspiration", SetWhole<&D::aspiration, 0, 11>},
        {"morphs", SetMorphs},
    };
    return fields;
}

} // namespace

// Fills `out` in layers: the gender's defaults, then the name, then the given fields over them. A
// key that is left out keeps its default, and no gender at all means female. After a failure `out`
// holds a mix of defaults and the fields set so far.
bool ReadDescriptionFields(const std::vector<std::string>& fields, const std::string& name, KinDescription* out,
                           std::string* problem)
{
    // The gender first: its defaults come before the other fields.
    u32 male = 0;
    // This pass only looks for the exact text "gender=male"; a misspelt or repeated gender is
    // caught by the main loop below, which sets isMale again to the same value.
    for (const std::string& field : fields)
        if (field == "gender=male")
            male = 1;
    out->InitForGender(male);
    // Splits at the first space: "One Two Three" gives "One" and "Two Three". Without a space the
    // whole name is the first one and the last is empty.
    const size_t space = name.find(' ');
    const std::string first = name.substr(0, space);
    const std::string last = space == std::string::npos ? "" : name.substr(space + 1);
    // Each char is widened to one UTF-16 unit with no decoding, so names are expected in ASCII.
    // The temporary string lives only until the call ends.
    out->SetName(0, std::u16string(first.begin(), first.end()).c_str());
    out->SetName(1, std::u16string(last.begin(), last.end()).c_str());
    std::set<std::string> given;
    for (const std::string& field : fields) {
        const size_t equals = field.find('=');
        const std::string key = field.substr(0, equals);
        const DescriptionField* known = nullptr;
        for (const DescriptionField& f : DescriptionFields())
            if (key == f.key)
                known = &f;
        // The same order of tests as for a part's fields: npos, unknown key and repeated key are
        // all ruled out before the setter is called.
        if (equals == std::string::npos || !known || !given.insert(key).second ||
            !known->set(field.substr(equals + 1), *out)) {
            *problem = "\"" + field + "\" is not a description field given once with a value in its range";
            return false;
        }
    }
    return true;
}

// Checks each category's index, then the tattoos, against the arrays of the description's gender,
// and returns one line of text for each part that is not there, such as a category name followed
// by its index. An empty result means that everything was found.
std::vector<std::string> MissingParts(const BodyPartsSource& catalogue, const KinDescription& description)
{
    const kinpartstest::Gender& gender = catalogue.genders[description.isMale ? 1 : 0];
    // The array of each category (the layout of the catalogue's gender record).
    static constexpr u32 kWordOf[kKinCategoryCount] = {12, 7, 8, 8, 8, 8, 8, 2, 2, 3, 3, 3, 4,
                                                       4,  4, 5, 6, 6, 0, 9, 14, 15, 10, 10, 10, 11};
    std::vector<std::string> missing;
    // The table above is indexed by category, and several categories share an array: categories 2
    // to 6 all look in array 8. If the category count grows, extend the table too, since entries
    // without an initialiser are 0 and would silently check array 0.
    for (u32 category = 0; category < kKinCategoryCount; ++category) {
        const s32 index = description.GetPartIndex(category);
        // A negative index is reported as missing as well. Index 0 is no exception: with an empty
        // array even a category left at 0 is listed.
        if (index < 0 || size_t(index) >= gender.arrays[kWordOf[category]].size())
            missing.push_back(std::string(KinParts::GetCategoryName(category)) + " " + std::to_string(index));
    }
    // Tattoos are held in an array of their own in the description and share one catalogue array,
    // so they are checked apart from the categories. The same missing tattoo given twice is listed
    // twice.
    for (u8 tattoo : description.tattoos)
        if (tattoo >= gender.arrays[kinpartstest::kTattoo].size())
            missing.push_back("tattoo " + std::to_string(tattoo));
    return missing;
}

} // namespace sampledisc

// The font's stored records: reading, writing and ownership.
#include "font/e_fontdata.h"

#include <algorithm>

#include "io/e_stream.h"
#include "material/e_rshader.h"

// Registered together, in this order.
E_STORABLE_DEFINE(EFontCharacter, EStorable, 0)
E_STORABLE_DEFINE(EFontPage, EStorable, 0)
E_STORABLE_DEFINE(EFontSize, EStorable, 0)
E_STORABLE_DEFINE(EFontData, EStorable, 0)

namespace {

// Destroys every distinct object of the list once: a graph may refer to one object from several places.
void DestroyEach(EVector<EStorable*>& objects)
{
    EStorable** first = objects.Data();
    EStorable** last = first + objects.Count();
    // Sorting by address brings equal pointers together, which std::unique needs: {B, A, B}
    // becomes {A, B}, and B is destroyed once. Nulls may be among them and are skipped below.
    std::sort(first, last);
    last = std::unique(first, last);
    for (EStorable** p = first; p != last; ++p)
        if (*p)
            (*p)->Destroy();
    objects.Clear();
}

// The version belongs to the class record, not to one object. Each ReadFields resets its object
// before asking, so a refused version leaves the reset values and takes nothing from the stream.
bool ReadsFields(const EClassRecord& record) { return record.loadedVersion == 0; }

// A reference of the wrong class is let go of. Outside a graph each reference was a graph of its own: a glyph
// or page root owns nothing and goes; a root of another class may own (or be owned by) other objects of its
// graph, which nothing here knows, so it is left alone. Inside a graph a reference names another object of
// the same graph, which other bodies may hold or still refer to: it is only let go of.
void DropForeignReference(EStorable* object, bool inGraph)
{
    if (!inGraph && (EStorable::IsExactly(object, &EFontCharacter::sClassRecord) ||
                     EStorable::IsExactly(object, &EFontPage::sClassRecord)))
        object->Destroy();
}

template <typename T, typename Stream> T* ReadTypedRef(Stream& stream)
{
    EStorable* object = nullptr;
    stream.ReadObjectRef(object);
    // The cast gives null for a null reference as well as for an object of another class; only the
    // second case leaves an object to deal with.
    T* typed = EStorableCast<T>(object);
    if (object && !typed)
        DropForeignReference(object, stream.mInGraph != 0);
    return typed;
}

} // namespace

// Defines the registration and reference functions declared by E_FONT_RECORD_TWINS. The two
// ReadRef overloads differ only in stream type and share ReadTypedRef, whose result depends on the
// stream's in-graph flag. A line comment inside the macro would swallow the rest of it, because
// continued lines are joined first.
#define E_FONT_RECORD_DEFINE_TWINS(Class)                                                            \
    EClassRecord* Class::CreateClassRecord(u16 version)                                              \
    {                                                                                                \
        return EClassRecord::Register(&sClassRecord, &CreateInstance, &ConstructInstance,            \
                                      &DestroyInstance, version, #Class, &EStorable::sClassRecord);  \
    }                                                                                                \
    void Class::WriteRef(EStorableStream& stream, const Class* object) { stream.WriteObjectRef(object); } \
    Class* Class::ReadRef(EStorableStream& stream) { return ReadTypedRef<Class>(stream); }           \
    Class* Class::ReadRef(EStream& stream) { return ReadTypedRef<Class>(stream); }

E_FONT_RECORD_DEFINE_TWINS(EFontCharacter)
E_FONT_RECORD_DEFINE_TWINS(EFontPage)
E_FONT_RECORD_DEFINE_TWINS(EFontSize)
E_FONT_RECORD_DEFINE_TWINS(EFontData)

// ---- EFontCharacter ------------------------------------------------------------------------------------

template <typename Stream> void EFontCharacter::ReadFields(Stream& stream)
{
    left = right = 0;
    row = page = 0;
    if (!ReadsFields(sClassRecord))
        return;
    // Twelve bytes in all (4 + 4 + 2 + 2); order and widths must stay equal to those in Write.
    stream.ReadBE32(left);
    stream.ReadBE32(right);
    stream.ReadBE16(row);
    stream.ReadBE16(page);
}

// Both entry points run the same template, so the graph and file layouts cannot drift apart; the
// other three classes do likewise.
void EFontCharacter::Read(EStorableStream& stream) { ReadFields(stream); }
void EFontCharacter::ReadFromFile(EStream& stream) { ReadFields(stream); }

void EFontCharacter::Write(EStorableStream& stream) const
{
    stream.WriteBE32(left);
    stream.WriteBE32(right);
    stream.WriteBE16(row);
    stream.WriteBE16(page);
}

// ---- EFontPage -----------------------------------------------------------------------------------------

void EFontPage::ReleaseShader()
{
    if (shader) {
        shader->Release();
        // Cleared so that a second call does nothing: a page may be released by its font and again
        // when it is read over.
        shader = nullptr;
    }
}

template <typename Stream> void EFontPage::ReadFields(Stream& stream)
{
    // Must come before the id is replaced, since the shader held belongs to the old id. Reading
    // stores only the new id and leaves the shader null.
    ReleaseShader();
    shaderId = width = height = 0;
    if (!ReadsFields(sClassRecord))
        return;
    stream.ReadBE32(shaderId);
    stream.ReadBE32(width);
    stream.ReadBE32(height);
}

void EFontPage::Read(EStorableStream& stream) { ReadFields(stream); }
void EFontPage::ReadFromFile(EStream& stream) { ReadFields(stream); }

void EFontPage::Write(EStorableStream& stream) const
{
    stream.WriteBE32(shaderId);
    stream.WriteBE32(width);
    stream.WriteBE32(height);
}

// ---- EFontSize -----------------------------------------------------------------------------------------

EFontSize::EFontSize() : characters(kBuckets) {}

EFontSize::~EFontSize()
{
    Empty();
}

// Characters and pages go into one list, so an object present in both containers is destroyed
// once. The containers are cleared before anything is destroyed and so never hold pointers to dead
// objects.
void EFontSize::Empty()
{
    EVector<EStorable*> owned;
    for (const EHashNode* node = characters.First(); node; node = node->next)
        owned.PushBack(reinterpret_cast<EStorable*>(node->value));
    for (EStorable* page : pages)
        owned.PushBack(page);
    characters.Clear();
    pages.Clear();
    DestroyEach(owned);
}

// A page listed twice is released once, because its first release clears the pointer.
void EFontSize::ReleasePageShaders()
{
    for (u32 i = 0; i < pages.Count(); ++i)
        if (EFontPage* page = GetPage(i))
            page->ReleaseShader();
}

EFontCharacter* EFontSize::FindCharacter(u32 code) const
{
    uintptr_t value = 0;
    return characters.Find(code, &value) ? reinterpret_cast<EFontCharacter*>(value) : nullptr;
}

EFontPage* EFontSize::GetPage(u32 index) const
{
    return index < pages.Count() ? static_cast<EFontPage*>(pages[index]) : nullptr;
}

bool EFontSize::AddCharacter(u32 code, EFontCharacter* character)
{
    return character && characters.Insert(code, reinterpret_cast<uintptr_t>(character), true);
}

// A page's index is its position here, so pages must be added in the order that the glyphs' page
// numbers expect.
bool EFontSize::AddPage(EFontPage* page)
{
    return page && pages.PushBack(page);
}

// References of another class would be deleted as characters or pages later (and could be this size
// itself): they are not kept.
void EFontSize::KeepOnlyOwnRecords()
{
    for (EHashNode* node = characters.First(); node;) {
        // Taken before the node may be removed, so the walk never reads a removed node.
        EHashNode* next = node->next;
        if (!EStorableCast<EFontCharacter>(reinterpret_cast<EStorable*>(node->value)))
            characters.RemoveNode(node);
        node = next;
    }
    // Blanked rather than removed: {P0, X, P2} becomes {P0, null, P2}, and a glyph with page 2
    // still finds P2.
    for (EStorable*& page : pages)
        if (!EStorableCast<EFontPage>(page))
            page = nullptr;
}

template <typename Stream> void EFontSize::ReadFields(Stream& stream)
{
    Empty();
    pixelSize = cellHeight = 0;
    pixelAligned = 1;
    if (!ReadsFields(sClassRecord))
        return;
    // The fields are signed but the stream reads unsigned words, so the values pass through here;
    // 0xFFFFFFFF becomes -1.
    u32 words[3] = {};
    for (u32& word : words)
        stream.ReadBE32(word);
    pixelSize = s32(words[0]);
    cellHeight = s32(words[1]);
    pixelAligned = s32(words[2]);
    stream.ReadRefTable(characters);
    stream.ReadRefVector(pages);
    // Needs both containers filled, and must run before they are used: FindCharacter and GetPage
    // cast without checking the class, and Empty destroys whatever it finds.
    KeepOnlyOwnRecords();
}

void EFontSize::Read(EStorableStream& stream) { ReadFields(stream); }
void EFontSize::ReadFromFile(EStream& stream) { ReadFields(stream); }

void EFontSize::Write(EStorableStream& stream) const
{
    stream.WriteBE32(u32(pixelSize));
    stream.WriteBE32(u32(cellHeight));
    stream.WriteBE32(u32(pixelAligned));
    stream.WriteRefTable(characters);
    stream.WriteRefVector(pages);
}

// ---- EFontData -----------------------------------------------------------------------------------------

EFontData::EFontData() : pairs(kBuckets) {}

EFontData::~EFontData()
{
    Empty();
}

void EFontData::Empty()
{
    // With the flag at 0 the sizes are only forgotten, and whoever owns them must destroy them.
    // Reading does not change the flag, so it also decides who owns the sizes read next.
    if (ownsSizes) {
        EVector<EStorable*> owned;
        for (const EListNode* node = sizes.head; node; node = node->next)
            owned.PushBack(reinterpret_cast<EStorable*>(node->value));
        DestroyEach(owned);
    }
    sizes.Clear();
    pairs.Clear();
}

void EFontData::ReleasePageShaders()
{
    // The nodes are used without a null or class check. That holds because AddSize refuses null
    // and ReadFields removes null and foreign entries.
    for (const EListNode* node = sizes.head; node; node = node->next)
        reinterpret_cast<EFontSize*>(node->value)->ReleasePageShaders();
}

EFontSize* EFontData::FirstSize() const
{
    return sizes.head ? reinterpret_cast<EFontSize*>(sizes.head->value) : nullptr;
}

bool EFontData::AddSize(EFontSize* size)
{
    return size && sizes.PushBack(reinterpret_cast<uintptr_t>(size));
}

// For the codes 65 and 86 the key is 65 * 65536 + 86 = 4259926. The second code must fit in 16
// bits, or it would spill into the first one's half and match another pair. When nothing is found,
// spacing keeps the caller's value.
bool EFontData::FindPairSpacing(u32 first, u32 second, s32& spacing) const
{
    uintptr_t value = 0;
    if (!pairs.Find(first << 16 | second, &value))
        return false;
    // Narrowed to 32 bits before the sign is applied, so a stored 0xFFFFFFFE reads as -2 even
    // where uintptr_t is wider.
    spacing = s32(u32(value));
    return true;
}

template <typename Stream> void EFontData::ReadFields(Stream& stream)
{
    Empty();
    top = bottom = defaultSpacing = lineHeight = designSize = missingAdvance = 0;
    if (!ReadsFields(sClassRecord))
        return;
    stream.ReadRefList(sizes);
    // A null reference or a reference that is not a size stands for no size.
    const bool inGraph = stream.mInGraph != 0;
    for (EListNode* node = sizes.head; node;) {
        EListNode* next = node->next;
        EStorable* object = reinterpret_cast<EStorable*>(node->value);
        if (!EStorableCast<EFontSize>(object)) {
            if (object)
                DropForeignReference(object, inGraph);
            // Sizes can be removed outright, unlike pages, because no stored field refers to a
            // size by its position.
            sizes.Remove(node);
        }
        node = next;
    }
    // Stored in this order, which differs from the order of the fields.
    s32* const stored[] = {&top, &bottom, &designSize, &defaultSpacing, &lineHeight, &missingAdvance};
    for (s32* field : stored) {
        u32 word = 0;
        stream.ReadBE32(word);
        *field = s32(word);
    }
    // The pair table follows the six metrics directly, so a metric added or left out above would
    // shift where it is read from.
    stream.ReadValueTable(pairs);
}

void EFontData::Read(EStorableStream& stream) { ReadFields(stream); }
void EFontData::ReadFromFile(EStream& stream) { ReadFields(stream); }

void EFontData::Write(EStorableStream& stream) const
{
    stream.WriteRefList(sizes);
    // Must list the metrics in the same order as the array in ReadFields, with the design size
    // third; a mismatch would load values into the wrong fields without any error.
    for (s32 field : {top, bottom, designSize, defaultSpacing, lineHeight, missingAdvance})
        stream.WriteBE32(u32(field));
    stream.WriteValueTable(pairs);
}

/*
 * Presents files that share a stem and differ in extension as one resource file. Extensions are
 * registered first, in a table ended by a record of kind 0; Create, Delete and Open then walk it,
 * make a member for each record and let MatchPath derive the member's path. Create and Delete need
 * a member only for the call, while Open adds those that opened to the set, where they stay until
 * DestroyMembers. One success makes the whole call answer kResFileOk; otherwise the last failure
 * stands.
 */
#include "simulator/core/extresfile.h"

#include <cstring>

#include "simulator/core/iffresfile.h"

namespace {

constexpr u32 kTreeTypes[] = {MakeResType("BHAV"), MakeResType("POSI"), MakeResType("TREE"), MakeResType("TPRP")};

bool SameExtension(const char* a, const char* b)
{
    char text[ExtResFile::kExtensionCapacity];
    FixedString view(text, ExtResFile::kExtensionCapacity);
    view.Assign(a);
    return view.CompareNoCase(b, s32(strnlen(b, ExtResFile::kExtensionCapacity))) == 0;
}

} // namespace

ExtResFile::ExtResFile()
{
    std::memset(mExtensions, 0, sizeof(mExtensions));
}

ExtResFile::~ExtResFile()
{
    DestroyMembers();
}

// Answers for its own number and passes any other to the base class, so a derived set still
// answers for the interfaces beneath it.
ResFile* ExtResFile::GetInterface(u32 number)
{
    return number == kInterfaceExtensionSet ? this : MultiResFile::GetInterface(number);
}

void ExtResFile::ClearExtensions()
{
    // Counting stops at the first kind 0, so this empties the table although the later records
    // keep their contents.
    mExtensions[0].kind = 0;
}

u32 ExtResFile::CountExtensions() const
{
    u32 count = 0;
    while (count < kMaxExtensions && mExtensions[count].kind != 0)
        ++count;
    return count;
}

void ExtResFile::RegisterExtension(s32 kind, const char* extension)
{
    const u32 used = CountExtensions();
    if (used >= kMaxExtensions || kind < 0 || kind > 4)
        return;
    Extension& record = mExtensions[used];
    record.kind = u32(kind);
    FixedString text(record.text, kExtensionCapacity);
    text.Assign(extension);
    // Moves the end mark along. After clearing a table of three, registering one extension without
    // this would bring the two old records behind it back into the count.
    mExtensions[used + 1].kind = 0;
}

ResFile* ExtResFile::MakeMember(u32 kind)
{
    // The caller owns the member. Other kinds give null, which the callers treat like an extension
    // that does not match.
    return kind == kKindIff ? new IffResFile : nullptr;
}

// The path a member uses for the extension: the path itself when its extension is this one (letters without
// case), the path with the extension appended when it has none; no match otherwise.
bool ExtResFile::MatchPath(const Extension& extension, const FixedString& path, FixedString& memberPath) const
{
    // A text without a leading dot, or a dot alone, matches no path.
    const s32 extensionLength = s32(strnlen(extension.text, kExtensionCapacity));
    if (extension.kind == 0 || extensionLength < 2 || extension.text[0] != '.')
        return false;
    char stemText[kPathCapacity];
    char ownText[kPathCapacity];
    FixedString stem(stemText, kPathCapacity);
    FixedString own(ownText, kPathCapacity);
    PathWithoutExtension(path, stem, own);
    if (own.Length() != 0) {
        if (own.CompareNoCase(extension.text, extensionLength) != 0)
            return false;
        memberPath.AssignFixed(path);
        return true;
    }
    char nameText[kPathCapacity];
    FixedString name(nameText, kPathCapacity);
    PathFileName(path, name);
    // A path the member's name cannot hold whole would name another file.
    if (name.Length() == 0 || path.Length() + extensionLength >= memberPath.Capacity())
        return false;
    // The joined length is below the capacity here: a path of 10 characters plus ".iff" makes 14
    // and needs a capacity of at least 15.
    memberPath.AssignFixed(path);
    memberPath.Append(extension.text);
    return true;
}

s32 ExtResFile::Create(const FixedString& path)
{
    // Stays the answer only when no extension yields a member and a matching path.
    s32 result = kResFileNoMemberForPath;
    bool created = false;
    const u32 count = CountExtensions();
    for (u32 i = 0; i < count; ++i) {
        const Extension& extension = mExtensions[i];
        // An extension registered twice makes its file once.
        bool done = false;
        for (u32 k = 0; k < i && !done; ++k)
            done = SameExtension(mExtensions[k].text, extension.text);
        if (done)
            continue;
        ResFile* member = MakeMember(extension.kind);
        char memberText[kPathCapacity];
        FixedString memberPath(memberText, kPathCapacity);
        if (member && MatchPath(extension, path, memberPath)) {
            const s32 r = member->Create(memberPath);
            if (r == kResFileOk)
                created = true;
            else
                result = r;
        }
        delete member;
    }
    result = created ? kResFileOk : result;
    SetLastError(result);
    return result;
}

// A delete that removed a member file answers 0 (the extension set used to answer -250 even then).
s32 ExtResFile::Delete(const FixedString& path)
{
    s32 result = kResFileNoMemberForPath;
    bool deleted = false;
    const u32 count = CountExtensions();
    for (u32 i = 0; i < count; ++i) {
        ResFile* member = MakeMember(mExtensions[i].kind);
        char memberText[kPathCapacity];
        FixedString memberPath(memberText, kPathCapacity);
        if (member && MatchPath(mExtensions[i], path, memberPath)) {
            const s32 r = member->Delete(memberPath);
            if (r == kResFileOk)
                deleted = true;
            else
                result = r;
        }
        delete member;
    }
    result = deleted ? kResFileOk : result;
    SetLastError(result);
    return result;
}

s32 ExtResFile::Open(const FixedString& path)
{
    // Drops the members of an earlier open, so the set never mixes files of two paths.
    ExtResFile::Close();
    s32 result = kResFileNoMemberForPath;
    bool opened = false;
    const u32 count = CountExtensions();
    for (u32 i = 0; i < count; ++i) {
        ResFile* member = MakeMember(mExtensions[i].kind);
        char memberText[kPathCapacity];
        FixedString memberPath(memberText, kPathCapacity);
        if (!member || !MatchPath(mExtensions[i], path, memberPath)) {
            delete member;
            continue;
        }
        const s32 r = member->Open(memberPath);
        if (r != kResFileOk || CountFiles() >= kMaxFiles) {
            result = r;
            delete member;
            continue;
        }
        // From here the set keeps the member, and DestroyMembers deletes it.
        AddFile(member);
        if (mExtensions[i].kind == kKindIff)
            for (u32 type : kTreeTypes)
                ExcludeType(member, type);
        opened = true;
    }
    result = opened ? kResFileOk : result;
    SetLastError(result);
    return result;
}

s32 ExtResFile::Close()
{
    // The base closes while the members are still in the set; destroying them first would leave it
    // none to work on.
    const s32 result = MultiResFile::Close();
    DestroyMembers();
    return result;
}

void ExtResFile::DestroyMembers()
{
    // Counts down because each removal shortens the set: three files go as 2, 1, 0. Each is
    // removed before its delete, so the set holds no pointer to a freed file.
    for (u16 n = CountFiles(); n > 0; --n) {
        ResFile* member = GetFile(n - 1);
        RemoveFile(member);
        delete member;
    }
}

s32 ExtResFile::GetPath(FixedString& path)
{
    if (!IsOpen()) {
        SetLastError(kResFileNotOpen);
        return kResFileNotOpen;
    }
    char memberText[kPathCapacity];
    FixedString memberPath(memberText, kPathCapacity);
    char extensionText[kPathCapacity];
    FixedString extension(extensionText, kPathCapacity);
    // The first member that opened speaks for the set. Its extension goes to a local buffer and is
    // dropped, so a set opened as "lamp" or "lamp.iff" reports "lamp" either way.
    ResFile* first = GetFile(0);
    const s32 result = first->GetPath(memberPath);
    if (result == kResFileOk)
        PathWithoutExtension(memberPath, path, extension);
    SetLastError(result);
    return result;
}

// An extension set with the single entry ".iff": a path without an extension gets it appended, and
// a path with a different one ends in kResFileNoMemberForPath.
ObjectResFile::ObjectResFile()
{
    ClearExtensions();
    RegisterExtension(s32(kKindIff), ".iff");
}

ResFile* ObjectResFile::GetInterface(u32 number)
{
    return number == kInterfaceObjectFileSet ? this : ExtResFile::GetInterface(number);
}

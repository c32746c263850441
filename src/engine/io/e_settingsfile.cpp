// Settings files: the lines, the key table, loading and saving.
#include "io/e_settingsfile.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "containers/e_growvector.h"
#include "io/e_filesystem.h"
#include "text/e_format.h"
#include "text/e_scan.h"

namespace {

// The '=' that ends the line's key, or null when the line carries none.
const char* KeyEnd(const char* line)
{
    // A comment line has no key even when it holds '='. Just the first character is tested, so "
    // ;a=1" with a leading space does carry a key.
    if (line[0] == ';' || line[0] == '#')
        return nullptr;
    // The first '=' decides: "a=b=c" has the key "a" and the value "b=c".
    return std::strchr(line, '=');
}

// For "volume=7" the end lies 6 characters in, so the key is "volume". A line that starts with '='
// has the empty key.
EString KeyText(const char* line, const char* end) { return EString(line).Left(u32(end - line)); }

// The list stores plain integers; each node's value is the address of a heap EString that this
// class owns.
EString* LineAt(const EListNode* node) { return reinterpret_cast<EString*>(node->value); }

} // namespace

ESettingsFile::ESettingsFile() : mDirty(0) {}

// The save's answer is dropped here. An owner that must know whether the changes reached the disk
// calls Save or Close itself beforehand.
ESettingsFile::~ESettingsFile() { Close(true); }

// ---- Lines and keys -------------------------------------------------------------------------------------

EListNode* ESettingsFile::AppendLine(const char* text)
{
    EString* line = new EString(text);
    if (!line)
        return nullptr;
    EListNode* node = mLines.PushBack(reinterpret_cast<uintptr_t>(line));
    // The list did not take the string, so nothing else would free it.
    if (!node)
        delete line;
    return node;
}

// Lines are indexed in file order and a later line with the same key replaces the earlier node in
// the table, which is how the last one comes to count. The earlier line stays in the list.
void ESettingsFile::IndexLine(EListNode* node)
{
    const char* text = LineAt(node)->CStr();
    if (const char* end = KeyEnd(text))
        mKeys.Set(KeyText(text, end).CStr(), reinterpret_cast<uintptr_t>(node));
}

// The table points at the list's nodes, so the two are emptied together. The strings go first,
// because they are reached through the nodes.
void ESettingsFile::FreeLines()
{
    for (EListNode* n = mLines.head; n; n = n->next)
        delete LineAt(n);
    mLines.Clear();
    mKeys.Clear();
}

EListNode* ESettingsFile::FindNode(const char* key) const
{
    // A null key is looked up as the empty key, matching what SetString and Remove do with it.
    return reinterpret_cast<EListNode*>(mKeys.Get(key ? key : ""));
}

// ---- Loading and saving ---------------------------------------------------------------------------------

bool ESettingsFile::ReadLine(EStream* stream, char* line)
{
    // Bytes read and characters stored are counted apart: a dropped carriage return still uses up
    // one of the 4094 reads.
    u32 stored = 0;
    for (u32 read = 0; read < kReadLineBytes; ++read) {
        u8 byte;
        if (EFileRead(&byte, 1, 1, stream) == 0) {
            // The end of the data means "no more lines" when nothing was read before it. A last
            // line without a newline is still delivered, and the next call answers false.
            if (read == 0)
                return false;
            break;
        }
        if (byte == '\n')
            break;
        if (byte != '\r')
            line[stored++] = char(byte);
    }
    line[stored] = 0;
    return true;
}

int ESettingsFile::Open(const char* path)
{
    // This must come before the new path is taken, since saving the old lines needs the old path.
    Close(true);
    mPath = path;
    EStream* stream = EFileOpen(mPath.CStr(), "r");
    if (!stream)
        return 0;
    // One more than the read limit, for the terminator ReadLine adds after 4094 stored characters.
    char line[kReadLineBytes + 1];
    while (ReadLine(stream, line)) {
        if (EListNode* node = AppendLine(line))
            IndexLine(node);
    }
    EFileClose(stream);
    return 1;
}

// The save has to run before the path and lines are cleared. They are cleared whatever it
// answered, so after a 0 the changes are no longer in memory. `force` has no effect without
// `save`.
int ESettingsFile::Close(bool save, bool force)
{
    int result = 1;
    if (mPath.IsEmpty())
        result = 0;
    else if (save && (mDirty || force))
        result = Save();
    mPath.Clear();
    FreeLines();
    mDirty = 0;
    return result;
}

int ESettingsFile::Save()
{
    EStream* stream = EFileOpen(mPath.CStr(), "w");
    // Leaving here skips the reset of mDirty, so a later save tries again.
    if (!stream)
        return 0;
    // Each line goes out as it stands, followed by CR LF: no line is too long to be saved.
    for (EListNode* n = mLines.head; n; n = n->next) {
        const EString* line = LineAt(n);
        EFileWrite(line->CStr(), 1, line->Length(), stream);
        // ReadLine drops the CR and stops at the LF, so repeated loads and saves do not lengthen
        // the lines.
        EFileWrite("\r\n", 1, 2, stream);
    }
    EFileClose(stream);
    mDirty = 0;
    return 1;
}

// ---- Reading values -------------------------------------------------------------------------------------

const char* ESettingsFile::GetString(const char* key, const char* defaultValue) const
{
    EListNode* node = FindNode(key);
    // A key's line holds its '=', unless memory ran out while the line was being set.
    const char* equals = node ? std::strchr(LineAt(node)->CStr(), '=') : nullptr;
    // The pointer leads into the stored line. "name=" answers an empty string, not the default,
    // because the key exists.
    return equals ? equals + 1 : defaultValue;
}

s32 ESettingsFile::GetInt(const char* key, s32 defaultValue) const
{
    // Asking with a null default tells a missing key from one whose value is empty or not a
    // number.
    const char* value = GetString(key, nullptr);
    return value ? EAtoi(value) : defaultValue;
}

f32 ESettingsFile::GetFloat(const char* key, f32 defaultValue) const
{
    const char* value = GetString(key, nullptr);
    return value ? EAtof(value) : defaultValue;
}

int ESettingsFile::GetBool(const char* key, int defaultValue) const
{
    const char* value = GetString(key, nullptr);
    if (!value)
        return defaultValue;
    // The comparison is exact: "true", "2" and "1 " all give 0. The default is used just for a
    // missing key.
    return std::strcmp(value, "True") == 0 || std::strcmp(value, "1") == 0 ? 1 : 0;
}

// ---- Changing values ------------------------------------------------------------------------------------

int ESettingsFile::SetString(const char* key, const char* value)
{
    if (!key)
        key = "";
    if (!value)
        value = "";
    // Formatted bounded, before anything changes: a pair that does not fit a line is refused whole.
    char text[kLineBytes];
    // The length must leave room for the terminator: a 10-character key takes a value of up to
    // 4084 characters (10 + 1 + 4084 = 4095). A negative answer becomes a huge u32 and is refused
    // too.
    if (u32(ESnprintf(text, sizeof text, "%s=%s", key, value)) >= sizeof text)
        return 0;
    EListNode* node = FindNode(key);
    if (!node) {
        // The new line starts empty and is filled by the common path below. As the text holds at
        // least '=', it cannot equal the empty line there.
        node = AppendLine("");
        if (!node)
            return 0;
        if (!mKeys.Set(key, reinterpret_cast<uintptr_t>(node))) {
            // Without its table entry the line could not be found again, so the append is undone,
            // string first while the node can still be read.
            delete LineAt(node);
            mLines.Remove(node);
            return 0;
        }
        mDirty = 1;
    }
    EString* line = LineAt(node);
    if (line->CompareCase(text) == 0)
        return 0;
    // The whole line is replaced, so the key takes on the spelling the caller passed.
    line->Assign(text);
    mDirty = 1;
    return 1;
}

int ESettingsFile::SetInt(const char* key, s32 value)
{
    // The longest value, "-2147483648", needs 12 characters with its terminator.
    char text[16];
    ESnprintf(text, sizeof text, "%d", value);
    return SetString(key, text);
}

int ESettingsFile::SetBool(const char* key, int value) { return SetString(key, value ? "1" : "0"); }

int ESettingsFile::SetFloat(const char* key, f32 value)
{
    // The largest f32 has 39 digits; with sign, point, six decimals and terminator that makes 48
    // characters.
    char text[64];
    ESnprintf(text, sizeof text, "%f", double(value));
    return SetString(key, text);
}

int ESettingsFile::Remove(const char* key)
{
    EListNode* node = FindNode(key);
    if (!node)
        return 0;
    // The table entry goes before its node does, so the table does not keep a pointer to a freed
    // node.
    mKeys.Remove(key ? key : "");
    delete LineAt(node);
    mLines.Remove(node);
    mDirty = 1;
    return 1;
}

EListNode* ESettingsFile::AddComment(const char* text)
{
    // The leading '#' makes KeyEnd pass the line over, so '=' in the text creates no key, and the
    // line needs no indexing.
    EString line("# ");
    line.Append(text);
    EListNode* node = AppendLine(line.CStr());
    mDirty = 1;
    return node;
}

void ESettingsFile::Sort()
{
    if (mKeys.Count() == 0)
        return;
    // A line stays when the key table points at it: the current line of its key. The others go.
    EVector<EString*> kept;
    for (EListNode* n = mLines.head; n; n = n->next) {
        EString* line = LineAt(n);
        const char* end = KeyEnd(line->CStr());
        // The push comes last, so it is tried just for current lines, and a line it refuses is
        // deleted below. With "a=1" followed by "A=2", the table points at the second and the
        // first goes.
        if (end && FindNode(KeyText(line->CStr(), end).CStr()) == n && kept.PushBack(line))
            continue;
        delete line;
    }
    // The '=' takes part in the order: "a1=x" comes before "a=x", since '1' sorts below '='.
    std::sort(kept.begin(), kept.end(),
              [](const EString* a, const EString* b) { return EString::CompareNoCase(a->CStr(), b->CStr()) < 0; });
    // This drops the old nodes while the kept strings live on in the vector. The table pointed at
    // those nodes, so it is rebuilt with the new ones.
    mLines.Clear();
    mKeys.Clear();
    for (EString* line : kept) {
        EListNode* node = mLines.PushBack(reinterpret_cast<uintptr_t>(line));
        if (node)
            IndexLine(node);
        else
            delete line;
    }
    mDirty = 1;
}

void ESettingsFile::Clear()
{
    FreeLines();
    // Marking the file changed lets the next save write it out empty.
    mDirty = 1;
}

// ---- Walking the entries --------------------------------------------------------------------------------

EListNode* ESettingsFile::FirstEntry(EString& key, EString& value) const { return NextEntry(mLines.head, key, value); }

// The walk follows the lines, not the table, so a key carried by several lines turns up once for
// each. When no keyed line is left, `key` and `value` keep what they held.
EListNode* ESettingsFile::NextEntry(EListNode* node, EString& key, EString& value) const
{
    for (; node; node = node->next) {
        const char* text = LineAt(node)->CStr();
        if (const char* end = KeyEnd(text)) {
            key = KeyText(text, end);
            value = end + 1;
            return node->next;
        }
    }
    return nullptr;
}

// Settings files: small text files of key=value lines, kept in memory line for line.
//
// A settings file holds every line of its file in order, so comments, blank lines and the order of lines
// survive a load and save; a table maps each key to the line that holds it. A line carries a key when it
// contains '=' and does not start with ';' or '#': the key is the text before the first '=', the value the
// text after it, nothing trimmed (spaces belong to both). Keys match without regard to the case of ASCII
// letters; when several lines carry one key, the last of them counts.
//
// Files are opened through the file system's openers by name ("r" to load, "w" to save), so a name never
// reaches anything but those openers. Lines are read byte by byte, at most 4094 bytes a line (a longer
// physical line is split), with carriage returns dropped; a save writes each line followed by CR LF.
// Opening or closing a changed file saves it first. A failed save answers 0 and leaves the file changed.
//
// A changed value is formatted as "key=value" into a 4096-byte line: a pair that does not fit is refused
// (the setter answers 0 and nothing changes).
//
// A settings file belongs to one owner and is used on one thread; nothing is locked.
#pragma once

#include "base/e_types.h"
#include "containers/e_list.h"
#include "text/e_string.h"
#include "text/e_stringhashtable.h"

class EStream;

class ESettingsFile {
public:
    static constexpr u32 kLineBytes     = 4096;   // a formatted key=value line, terminator included
    static constexpr u32 kReadLineBytes = 4094;   // bytes read for one line at most

    ESettingsFile();
    ~ESettingsFile();                             // Close with saving

    // Closes the current file (saving it), takes the path and reads its lines. 0 when the file could not
    // be opened: the path stays set and the file is empty.
    int         Open(const char* path);
    // Saves when a path is set and the file is changed and `save` is set, or when it is unchanged and both
    // `save` and `force` are set; then forgets the path and every line. The save's answer when one was
    // made, else 1 (0 when no path was set).
    int         Close(bool save, bool force = false);
    int         Save();                           // 1 when written; 0 when the file could not be opened

    const char* GetString(const char* key, const char* defaultValue) const;   // valid until the line changes
    s32         GetInt(const char* key, s32 defaultValue) const;
    f32         GetFloat(const char* key, f32 defaultValue) const;
    int         GetBool(const char* key, int defaultValue) const;   // 1 only for "True" and "1"

    // 0 when nothing changed (the line already read so, or the pair does not fit a line), else nonzero.
    int         SetString(const char* key, const char* value);
    int         SetInt(const char* key, s32 value);       // "%d"
    int         SetBool(const char* key, int value);      // "1" or "0"
    int         SetFloat(const char* key, f32 value);     // "%f"
    int         Remove(const char* key);                  // 1 when the key's line was removed
    EListNode*  AddComment(const char* text);             // appends "# " and the text; its node
    // Keeps only the current line of each key, ordered by the whole line with A-Z read as a-z; every other
    // line goes. Nothing happens without keys.
    void        Sort();
    void        Clear();                                  // every line goes; the path stays

    // Walk over the lines that carry a key: copies the key and value of the first such line from the
    // start (or from `node`) and answers the node after it; null when no keyed line is left, and also
    // when the line found was the last one (its key and value have then been copied).
    EListNode*  FirstEntry(EString& key, EString& value) const;
    EListNode*  NextEntry(EListNode* node, EString& key, EString& value) const;

    bool            IsDirty() const { return mDirty != 0; }
    const EString&  GetPath() const { return mPath; }
    const EList&    GetLines() const { return mLines; }
    static const EString& LineOf(const EListNode* node) { return *reinterpret_cast<const EString*>(node->value); }

    ESettingsFile(const ESettingsFile&) = delete;
    ESettingsFile& operator=(const ESettingsFile&) = delete;

private:
    EListNode*  AppendLine(const char* text);     // null when memory ran out
    void        IndexLine(EListNode* node);       // sets the line's key, if it carries one
    void        FreeLines();
    EListNode*  FindNode(const char* key) const;
    static bool ReadLine(EStream* stream, char* line);   // false at the end of the file

    u32              mDirty;
    EString          mPath;
    EList            mLines;     // EString* each, owned
    EStringHashTable mKeys;      // key -> the EListNode of its line
};

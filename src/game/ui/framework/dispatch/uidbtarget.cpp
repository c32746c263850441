// The movies' side of the UI variable database (see ui/framework/dispatch/uidbtarget.h).
#include "ui/framework/dispatch/uidbtarget.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "text/e_log.h"
#include "text/e_scan.h"
#include "ui/base/uidb.h"
#include "ui/base/uiutf.h"
#include "ui/framework/host/jotviewer.h"

namespace {

// Connects movie variables named "uidb:TYPE:NAME" to the UI variable database. Both directions
// split the name with SplitDatabaseName and choose the conversion by the type's first letter.
// Reads format the value into a block from the host's allocator, and writes parse the text before
// storing it.
struct DatabaseName {
    char type[UIDBTarget::kFieldBytes] = {};
    char variable[UIDBTarget::kFieldBytes] = {};
    // Counts the colons of the whole name, including those after the variable field, so that a
    // write can refuse a name with extra fields.
    u32  colons = 0;
};

// Splits "uidb:TYPE:NAME[:rest]": the fields are cut to 127 characters, the rest after a third colon dropped.
DatabaseName SplitDatabaseName(const char* name)
{
    DatabaseName n;
    u32 typeLength = 0;
    u32 variableLength = 0;
    for (const char* c = name; *c; ++c) {
        // Colons separate the fields and are not stored: "uidb:i:hours" ends with type "i",
        // variable "hours" and a count of 2.
        if (*c == ':') {
            ++n.colons;
            continue;
        }
        // The arrays start zeroed and their last byte is never written, so both fields stay
        // terminated even when cut.
        if (n.colons == 1 && typeLength + 1 < UIDBTarget::kFieldBytes)
            n.type[typeLength++] = *c;
        else if (n.colons == 2 && variableLength + 1 < UIDBTarget::kFieldBytes)
            n.variable[variableLength++] = *c;
    }
    return n;
}

char* DatabaseAnswer(u32 bytes)
{
    char* text = static_cast<char*>(JotViewer::Alloc(bytes));
    if (text)
        text[0] = '\0';
    return text;
}

// A decimal number at the start of the text, as "%d" reads it (what follows it is not read), that fits 32 bits.
bool ReadDecimal(const char* text, s32* out)
{
    if (!text)
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look bad.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // `end == text` means no digits were found. The INT limits matter where long is wider than 32
    // bits: "12abc" gives 12, while "3000000000" is refused.
    if (end == text || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    *out = s32(value);
    return true;
}

} // namespace

UIDBTarget::UIDBTarget() : UITarget("UIDBTarget")
{
    RegisterGet("uidb:");
    RegisterSet("uidb:");
}

UIDBTarget::~UIDBTarget() { UnregisterAll(); }

char* UIDBTarget::GetVariable(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    const DatabaseName n = SplitDatabaseName(name);
    switch (n.type[0]) {
    case 'i': {
        char* text = DatabaseAnswer(kNumberBytes);
        if (text)
            std::snprintf(text, kNumberBytes, "%d", UIDB::GetInt(n.variable));
        return text;
    }
    case 'f': {
        char* text = DatabaseAnswer(kNumberBytes);
        if (text)
            std::snprintf(text, kNumberBytes, "%f", double(UIDB::GetFloat(n.variable)));
        return text;
    }
    case 's': {
        // Looked up before allocating, so an unknown variable returns null with no block to free.
        const char16_t* value = UIDB::GetString(n.variable);
        if (!value)
            return nullptr;
        char* text = DatabaseAnswer(kTextBytes);
        if (text)
            Utf16ToUtf8(value, text, kTextBytes);
        return text;
    }
    default:
        return nullptr;
    }
}

void UIDBTarget::SetVariable(const char* name, const char* value)
{
    if (!name)
        return;
    const DatabaseName n = SplitDatabaseName(name);
    // Stricter than a read: "uidb:s:a:b" has three colons, so a write to it is dropped, although a
    // read would answer variable "a".
    if (n.colons != 2 || !n.type[0] || !n.variable[0])
        return;
    switch (n.type[0]) {
    case 'i': {
        s32 number = 0;
        if (ReadDecimal(value, &number))
            UIDB::SetInt(n.variable, number);
        else
            ELog("UI: %s is not set: \"%.40s\" is no number\n", n.variable, value ? value : "");
        break;
    }
    case 'f':
        // A null value stores 0, unlike the "i" case, which leaves the variable alone.
        UIDB::SetFloat(n.variable, value ? EAtof(value) : 0.0f);
        break;
    case 's': {
        char16_t text[UIDB::kTextUnits];
        Utf8ToUtf16(value, text, UIDB::kTextUnits);
        UIDB::SetString(n.variable, text);
        break;
    }
    default:
        break;
    }
}

// Variables loaded from query text, the URL escaping and unescaping, the host's command channel, and the
// global functions isNaN, escape, unescape and Boolean (see JotActionInterpreter.h).
//
// Nothing here reads or writes anything outside the player: the query text comes from the host's callbacks,
// and a command is handed to the host unchanged, which acts only on the commands it knows.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotObject/JotObject.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotValue.h"

namespace jotglobals {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAsciiLetterOrDigit(unsigned char c) { return IsDigit(char(c)) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

int HexValue(char c)
{
    return IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
}

// Whether text reads as a number: a whole hexadecimal "0x..." text, or a decimal text with at most one point
// and exponents that are not the second character (nor the third after a leading sign).
bool IsNumericText(const char* s, u32 n)
{
    if (n == 0)
        return false;
    if (n > 2 && s[0] == '0' && s[1] == 'x') {
        char* end = nullptr;
        std::strtoul(s, &end, 16);
        return end == s + n;
    }
    const char last = s[n - 1];
    if (!IsDigit(last) && last != '-' && last != '+' && last != 'e' && last != '.')
        return false;
    const char first = s[0];
    if (!IsDigit(first) && first != '.' && first != '-' && first != '+')
        return false;
    const bool signed_ = first == '-' || first == '+';
    bool point = first == '.';
    for (u32 i = 1; i < n; ++i) {
        const char c = s[i];
        if (IsDigit(c))
            continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c == 'e' && i != 1 && !(i == 2 && signed_)) {
            if (i + 1 < n) {
                const char next = s[i + 1];
                if (!IsDigit(next) && next != '+' && next != '-')
                    return false;
                ++i;   // the exponent's sign or first digit
            }
            continue;
        }
        return false;
    }
    return true;
}

// The number of a numeric text.
double NumberOfText(const char* s, u32 n)
{
    if (n > 2 && s[0] == '0' && s[1] == 'x')
        return double(std::strtoul(s, nullptr, 16));
    return std::strtod(s, nullptr);
}

bool IsStringLike(const JotValue* v)
{
    return v && v->IsDefined() && (v->GetType() == kJotTypeString || v->GetType() == kJotTypeStringObject);
}

// The argument of a global function: the top of the value stack, null when there is none.
JotValue* Argument(int argc)
{
    return argc >= 1 ? JotNativeArgument(0) : nullptr;
}

}   // namespace jotglobals

// ---- Escaping -------------------------------------------------------------------------------------------------

void JotActionInterpreter::_urlEncode(JotNativeString& text)
{
    const u32 n = text.Length();
    const u32 room = 3 * n < kJotStringMaxLength ? 3 * n : kJotStringMaxLength;
    JotNativeString out = JotNativeString::WithCapacity(room);
    const char* s = text.c_str();
    for (u32 i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (out.Length() + 3 > kJotStringMaxLength)
            break;   // a text cannot grow longer: the escaped form ends with the last whole escape
        if (jotglobals::IsAsciiLetterOrDigit(c)) {
            out.AppendN(s + i, 1);
        } else {
            char escape[4];
            std::snprintf(escape, sizeof(escape), "%%%X", unsigned(c));
            out.Append(escape);
        }
    }
    text = out;
}

void JotActionInterpreter::_urlDecode(JotNativeString& text)
{
    const u32 n = text.Length();
    JotNativeString out = JotNativeString::WithCapacity(n);
    const char* s = text.c_str();
    for (u32 i = 0; i < n; ++i) {
        char c = s[i];
        if (c == '+') {
            c = ' ';
        } else if (c == '%' && i + 1 < n) {
            // Two characters follow (one at the end of the text): a hexadecimal reading of them, stopping at
            // the first that is no hexadecimal digit, or the second itself when the first is none.
            const char a = s[i + 1];
            const char b = i + 2 < n ? s[i + 2] : 0;
            if (jotglobals::IsHexDigit(a))
                c = char(jotglobals::IsHexDigit(b) ? jotglobals::HexValue(a) * 16 + jotglobals::HexValue(b)
                                                   : jotglobals::HexValue(a));
            else
                c = b;
            i += i + 2 < n ? 2 : 1;
            if (c == 0)
                continue;   // a zero byte ends no text here: it is dropped
        }
        out.AppendN(&c, 1);
    }
    text = out;
}

const char* JotActionInterpreter::_nextQueryPair(const char* at, JotNativeString& name, JotNativeString& value)
{
    if (!at || *at == 0)
        return nullptr;
    const char* end = std::strchr(at, '&');
    if (!end)
        end = at + std::strlen(at);
    const char* first = nullptr;
    const char* last = nullptr;
    for (const char* p = at; p < end; ++p)
        if (*p == '=') {
            if (!first)
                first = p;
            last = p;
        }
    if (!first)
        return nullptr;
    // The name runs up to the first "=", the value from the last one: "x=1=2" sets x to "2".
    name = JotNativeString(at, u32(first - at));
    value = JotNativeString(last + 1, u32(end - last - 1));
    _urlDecode(name);
    _urlDecode(value);
    return *end == '&' ? end + 1 : end;
}

// ---- Variables from query text ----------------------------------------------------------------------------------

void JotActionInterpreter::_loadVariables(JotValue* target, JotValue* scope, JotValue* url)
{
    JotValue* answer = nullptr;
    if (url) {
        JotNativeString urlText;
        url->toString(urlText);
        if (gJotCallbacks.LoadVariablesQuery)
            answer = gJotCallbacks.LoadVariablesQuery(urlText.c_str(), target, scope, &urlText);
    } else if (gJotCallbacks.LoadVariablesEmpty) {
        answer = gJotCallbacks.LoadVariablesEmpty(this, target, scope);
    }
    if (!answer)
        return;
    answer->AddRef(JOT_HERE);   // held while the variables are set
    JotNativeString text;
    answer->toString(text);
    const char* at = text.c_str();
    JotNativeString name, value;
    while ((at = _nextQueryPair(at, name, value)) != nullptr) {
        if (name.Length() == 0)
            continue;
        JotString* string = JotString::Create(value);
        _setVariable(target, scope, name, string, 1, 1, 0);
    }
    answer->Release(JOT_HERE);
}

// ---- The host's commands --------------------------------------------------------------------------------------

bool JotActionInterpreter::IsFSCommand(const char* url)
{
    static const char kPrefix[] = "FSCommand:";
    return url && std::strncmp(url, kPrefix, sizeof(kPrefix) - 1) == 0;
}

int JotActionInterpreter::SendFSCommand(const char* url, const char* target)
{
    if (gJotCallbacks.FSCommand && IsFSCommand(url))
        gJotCallbacks.FSCommand(url + std::strlen("FSCommand:"), target ? target : "");
    return 1;
}

// ---- Global functions -------------------------------------------------------------------------------------------

JotValue* JotActionInterpreter::cbCallMethod_isNaN(JotValue*, int argc)
{
    JotValue* a = jotglobals::Argument(argc);
    if (!a)
        return JotBoolean::Create(true);
    const u32 type = a->GetType();
    if (type == kJotTypeInteger || type == kJotTypeNumber)
        return JotBoolean::Create(false);
    if (jotglobals::IsStringLike(a)) {
        JotNativeString text;
        a->toString(text);
        return JotBoolean::Create(!jotglobals::IsNumericText(text.c_str(), text.Length()));
    }
    if (type == kJotTypeUndefined)
        return JotBoolean::Create(JotGetScriptVersion() == 7);
    return JotBoolean::Create(true);
}

JotValue* JotActionInterpreter::cbCallMethod_escape(JotValue*, int argc)
{
    JotValue* a = jotglobals::Argument(argc);
    JotNativeString text;
    if (jotglobals::IsStringLike(a)) {
        a->toString(text);
        _urlEncode(text);
    }
    return JotString::Create(text);
}

JotValue* JotActionInterpreter::cbCallMethod_unescape(JotValue*, int argc)
{
    JotValue* a = jotglobals::Argument(argc);
    JotNativeString text;
    if (jotglobals::IsStringLike(a)) {
        a->toString(text);
        _urlDecode(text);
    }
    return JotString::Create(text);
}

JotValue* JotActionInterpreter::cbCallMethod_Boolean(JotValue*, int argc)
{
    JotValue* a = jotglobals::Argument(argc);
    if (!a)
        return JotUndefined();
    const u32 type = a->GetType();
    bool result = false;
    if (a->IsInstance() || (type == kJotTypeObject && a->IsDefined())) {
        result = true;
    } else if (type == kJotTypeInteger || type == kJotTypeNumber) {
        result = a->toNumber() != 0.0f;
    } else if (type == kJotTypeBoolean) {
        result = a->toBoolean();
    } else if (jotglobals::IsStringLike(a)) {
        JotNativeString text;
        a->toString(text);
        result = jotglobals::IsNumericText(text.c_str(), text.Length()) &&
                 jotglobals::NumberOfText(text.c_str(), text.Length()) != 0.0;
    }
    return JotBoolean::Create(result);
}

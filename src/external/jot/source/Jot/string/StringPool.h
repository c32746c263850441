// The string pool: the player's 178 built-in names and the interning pool of script strings.
//
// The built-in names are pre-built native strings that the rest of the player compares against and passes
// around instead of building the same names again; they are ordered ascending under a comparison that
// ignores ASCII letter case. They hold the empty string outside StringPool::Init .. StringPool::Teardown.
//
// The interning pool makes the string constants of loaded movies unique: equal texts share one string value
// and its cached name hash. Each pooled value holds one reference of the pool and a lock count (the value's
// header) that counts the requests for it; at 63 the count saturates and the value stays pooled until
// teardown. A bucket is the text's name hash modulo the bucket count; texts that differ only in letter case
// share a bucket but are separate entries. Player thread only; nothing is locked.
#pragma once

#include <string_view>

#include "JotNativeString.h"

class JotString;

constexpr u32 kJotBuiltinNameCount = 178;
constexpr u32 kJotPoolLockSaturated = 63;

// The texts of the built-in names, in table order.
inline constexpr const char* kJotBuiltinNameTexts[kJotBuiltinNameCount] = {
    "__proto__", "_alpha", "_currentframe", "_down", "_droptarget", "_focusrect", "_framesloaded", "_global",
    "_height", "_highquality", "_left", "_name", "_quality", "_right", "_rotation", "_soundbuftime", "_target",
    "_totalframes", "_type", "_up", "_url", "_visible", "_width", "_x", "_xmouse", "_xscale", "_y", "_ymouse",
    "_yscale", "aa", "ab", "abs", "acos", "Array", "asin", "atan", "atan2", "ba", "bb", "boolean", "ceil",
    "center", "charAt", "charCodeAt", "Color", "concat", "contentType", "controller", "cos", "Date", "Error",
    "exp", "false", "floor", "fromCharCode", "function", "fXAxisValue", "fYAxisValue", "ga", "gb",
    "getBytesLoaded", "getBytesTotal", "getDate", "getDay", "getFullYear", "getHours", "getMilliseconds",
    "getMinutes", "getMonth", "getRGB", "getSeconds", "getTime", "getTimezoneOffset", "getTransform",
    "getUTCDate", "getUTCDay", "getUTCFullYear", "getUTCHours", "getUTCMilliseconds", "getUTCMinutes",
    "getUTCMonth", "getUTCSeconds", "getYear", "indexOf", "join", "lastIndexOf", "left", "length", "load",
    "loaded", "LoadVars", "log", "max", "min", "movieclip", "NodeName", "NodeValue", "none", "null", "number",
    "object", "onData", "onDragOut", "onDragOver", "onEnterFrame", "onKeyDown", "onKeyUp", "onLoad",
    "onMouseDown", "onMouseMove", "onMouseUp", "onMouseWheel", "onPress", "onRelease", "onReleaseOutside",
    "onRollOut", "onRollOver", "onUnload", "pop", "pow", "prototype", "push", "ra", "random", "rb", "reverse",
    "right", "round", "send", "sendAndLoad", "setDate", "setFullYear", "setHours", "setMilliseconds",
    "setMinutes", "setMonth", "setRGB", "setSeconds", "setTime", "setTransform", "setUTCDate",
    "setUTCFullYear", "setUTCHours", "setUTCMilliseconds", "setUTCMinutes", "setUTCMonth", "setUTCSeconds",
    "setYear", "shift", "sin", "slice", "sort", "sortOn", "Sound", "splice", "split", "sqrt", "string",
    "substr", "substring", "super", "tan", "target", "TextFormat", "this", "toLowerCase", "toString",
    "toUpperCase", "true", "undefined", "undefKey", "unshift", "UTC", "xMax", "xMin", "XML", "yMax", "yMin",
};

// The index of a built-in name, checked when the program is compiled: JotBuiltinIndex("prototype") is 120.
consteval u32 JotBuiltinIndex(std::string_view text)
{
    for (u32 i = 0; i < kJotBuiltinNameCount; ++i)
        if (std::string_view(kJotBuiltinNameTexts[i]) == text)
            return i;
    throw "not a built-in name";
}

class StringPool {
public:
    // Gives every built-in name its text and makes an empty pool of `buckets` buckets (at least 1).
    static void     Init(u32 buckets);
    // Releases every pooled value and the built-in names; the pool has no buckets afterwards.
    static void     Teardown();

    // The interned value for the text, added when absent; each call adds one to its lock count (up to 63).
    static JotString* GetFromPool(const char* text);
    // Undoes one GetFromPool: the last one unlinks the value and drops the pool's reference. A value whose
    // lock count is 0 or saturated is left alone.
    static void     RemoveFromPool(JotString* value);

    // The built-in name whose text equals `text` ignoring ASCII case, or null. A linear scan.
    static const JotNativeString* FindBuiltinName(const char* text);
    // True when every built-in name is non-empty and strictly below its successor ignoring ASCII case.
    static bool     CheckBuiltinNames();

    static const JotNativeString& Builtin(u32 index) { return sBuiltin[index]; }

    // For inspection: the bucket count (0 outside Init .. Teardown), a bucket's first entry and the bucket
    // a text falls in.
    static u32      BucketCount() { return sBucketCount; }
    static JotString* BucketHead(u32 bucket) { return sBuckets[bucket]; }
    static u32      BucketOf(const char* text);

private:
    static JotNativeString sBuiltin[kJotBuiltinNameCount];
    static JotString**     sBuckets;
    static u32             sBucketCount;
};

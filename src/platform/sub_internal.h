// Internal helpers of the substitute, shared among its files.
#pragma once

#include "sdk_types.h"
#include "sub_host.h"

[[noreturn]] void SubFatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The frames a game run dumps (--dump-frames): the file of a frame, counted from 0 as the dump counts the
// frames shown, in the host's default picture format.
#pragma once

#include <cstdio>
#include <string>

#include "sdk_picture.h"

namespace framedump {

inline std::string DumpedFrame(const std::string& dir, int frame)
{
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%06d.%s", frame, SubPictureExtension(SubDefaultPictureFormat()));
    return dir + name;
}

} // namespace framedump

// The resources of the sample disc, written in their stored formats by the project's own writers: the list
// make_sample_disc writes and the tests read back through the game's readers.
#pragma once

#include <string>
#include <vector>

#include "byte_builders.h"

namespace sampledisc {

using Bytes = streamtest::Bytes;

struct Resource {
    const char* set;     // the resource set it belongs to, as the disc index names it
    u32         id;
    Bytes       bytes;   // the stored resource: header and payload
    const char* what;    // what the game asks it for
};

// Every resource of the sample disc, in a fixed order (MainHeap must have memory: the engine's writers build
// stored graphs in its blocks); the readable sources (ui_strings.txt) are read from
// `sources`. Empty when a source cannot be read or is malformed (`problem` then says why).
std::vector<Resource> Resources(const std::string& sources, std::string* problem);

} // namespace sampledisc

// The sample disc's weather (weather.txt): the rain shower's two emitters, written as the "emitters" set's
// particle descriptions ("PART" version 14, the 1420-byte record, big-endian).
#pragma once

#include <string>
#include <vector>

#include "byte_builders.h"

namespace sampledisc {

struct WeatherEmitter {
    std::string       name;           // "rain" or "rainsplash"
    u32               id = 0;
    streamtest::Bytes record;         // the description as the engine reads it
};

// Reads `sources`/weather.txt; false (with the reason) when it cannot be read, a line is malformed, a field
// repeats or an emitter lacks its id.
bool ReadWeatherSource(const std::string& sources, std::vector<WeatherEmitter>* out, std::string* problem);

// The stored resource of an emitter's description.
streamtest::Bytes WeatherEmitterFile(const WeatherEmitter& emitter);

} // namespace sampledisc

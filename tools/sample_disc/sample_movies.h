// The sample disc's vector-UI movies: each readable source tools/sample_disc/movies/NAME.txt (the format is
// described in tests/support/jot_movie_source.h) becomes a flash package of the "flashes" set under the id
// of NAME: "FLSH" version 3 around a BIGF archive of NAME.jot, NAME.const and NAME.geo, and of NNN.tgq for each
// bitmap the source draws (NNN its character index).
#pragma once

#include <string>
#include <vector>

#include "sample_resources.h"

namespace sampledisc {

// The names of the movie sources the disc carries (NAME of movies/NAME.txt).
extern const char* const kSampleMovies[];
extern const size_t      kSampleMovieCount;

// The flash package of the source text of movie `name`; empty with "NAME.txt: line N: why" in `problem`
// when the source is malformed.
Bytes MoviePackage(const std::string& name, const std::string& sourceText, std::string* problem);

// The create-a-character screens' movies: the movie name of each screen the navigation opens (the screen
// table's) and the source it is written from (movies/SOURCE.txt); the plain option screens share one source.
struct ScreenMovie {
    const char* name;
    const char* source;
};
extern const ScreenMovie kCakMovies[];
extern const size_t      kCakMovieCount;

// Every sample movie as a resource of the "flashes" set, the create-a-character screens' under their names; false (with the reason) when a source cannot be
// read or is malformed. The HUD's movie is also the member of the global UI package ("globalui" of the
// "datasets" set in `out`, which it replaces): the HUD holds that package while it lives, so the movie is
// resident by the time the root movie asks for it; the dialog box's and the message box's movies are its other
// members. The main menu's movie is likewise a member of the data set "mainmenu", which the menu's entry loads
// before the menu opens its screen; the credits' movie, which the menu opens, is the other.
extern const char* const kHudMovie;
extern const char* const kMenuMovie;
extern const char* const kDialogMovie;
extern const char* const kCreditsMovie;
extern const char* const kMessageMovie;
extern const char* const kCardSelectorMovie;   // the card selector (screen 48)
bool AddMovies(const std::string& sources, std::vector<Resource>* out, std::string* problem);

}   // namespace sampledisc

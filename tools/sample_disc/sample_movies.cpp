// The sample disc's movies (see sample_movies.h).
#include "sample_movies.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "data_bytes.h"
#include "jot_movie_source.h"
#include "resource/e_resource.h"

namespace sampledisc {

// Turns the readable movie sources into packaged resources and hooks some of them into data sets.
// AddMovies walks the two name tables; for each entry AddMovie reads the source text, has
// MoviePackage parse and pack it, and appends the result to the caller's resource list. Only then
// does AddMovies look the finished movies up again by id and rebuild the "globalui" and "mainmenu"
// data sets around them, so both sets must already be in the list when it is called. The first
// failure stops the work and passes its reason back through `problem`.
const char* const kSampleMovies[] = {"q7x_root", "q7x_hud", "q7x_mmu", "q7x_g2d",
                                     "q7x_crd",  "q7x_mdi", "q7x_m2m", "q7x_pda",
                                     "q7x_opt",
                                     // the build and buy HUD, the fire-code meter and the reward display
                                     "q7x_bbh", "q7x_fcm", "q7x_rmd"};
// These names must match entries of kSampleMovies: AddMovies finds the movies by the ids of these
// strings and fails if one was not packaged.
const char* const kHudMovie = "q7x_hud";
const char* const kMenuMovie = "q7x_mmu";
const char* const kDialogMovie = "q7x_g2d";
const char* const kCreditsMovie = "q7x_crd";
const char* const kMessageMovie = "q7x_mdi";
const char* const kCardSelectorMovie = "q7x_m2m";
const char* const kHandheldMovie = "q7x_pda";
const char* const kHandheldOptionsMovie = "q7x_opt";
// Taken here, where the array's size is known; the header declares it without bounds, so users of
// the header need this count.
const size_t      kSampleMovieCount = sizeof kSampleMovies / sizeof kSampleMovies[0];

const ScreenMovie kCakMovies[] = {
    {"CGE", "cak_genetics"}, {"CBA", "cak_main"},    {"CBO", "cak_options"}, {"CMB", "cak_options"},
    {"CMH", "cak_options"}, {"CTA", "cak_options"}, {"CFA", "cak_options"}, {"CHS", "cak_options"},
    {"CTO", "cak_options"}, {"CHA", "cak_options"}, {"CBS", "cak_options"}, {"CSL", "cak_grid"},
    {"CFC", "cak_options"}, {"CAP", "cak_options"}, {"CPR", "cak_options"}, {"K2Y", "k2y"},
    {"CAR", "cak_options"}, {"PAZ", "q7x_paz"},     {"FAM", "q7x_fam"},
    {"O2T", "q7x_o2t"},
    {"ING", "q7x_ing"},     {"RCP", "q7x_rcp"},   // the cooking screen and its recipe book
    {"E2E", "q7x_e2e"},
    // The pause menu's sub-screens.
    {"CSP", "q7x_csp"}, {"PRG", "q7x_prg"}, {"R2L", "q7x_r2l"}, {"WXF", "q7x_wxf"},
    {"PCT", "q7x_pct"},   // the build and buy catalogue
    {"PSE", "q7x_pse"},   // the pause screen with a save entry, which no flow opens yet
};
const size_t kCakMovieCount = sizeof kCakMovies / sizeof kCakMovies[0];

namespace {

// The text of movies/SOURCE.txt; false (with the reason) when it cannot be read.
bool ReadSource(const std::string& sources, const std::string& source, std::string* text, std::string* problem)
{
    const std::string path = sources + "/movies/" + source + ".txt";
    std::ifstream file(path);
    if (!file) {
        *problem = path + ": cannot be read";
        return false;
    }
    std::stringstream content;
    // An empty file inserts nothing and leaves the text empty, yet the function still returns
    // true; judging the content is left to the parser.
    content << file.rdbuf();
    *text = content.str();
    return true;
}

// The package of `source` written under `name`, added to `out`.
bool AddMovie(const std::string& sources, const std::string& name, const std::string& source,
              std::vector<Resource>* out, std::string* problem)
{
    std::string text;
    if (!ReadSource(sources, source, &text, problem))
        return false;
    Bytes package = MoviePackage(name, text, problem);
    // An empty package is the failure signal. The reason inside names the movie, not the file it
    // came from, so the path goes in front: for CBO, ".../movies/cak_options.txt (as CBO):
    // CBO.txt: why".
    if (package.empty()) {
        *problem = sources + "/movies/" + source + ".txt (as " + name + "): " + *problem;
        return false;
    }
    // The id comes from `name`, not `source`; otherwise all screens sharing one source would
    // collide on one id.
    out->push_back({"flashes", EResourceNameToId(name.c_str()), std::move(package),
                    "vector-UI movie package (movies/*.txt)"});
    return true;
}

} // namespace

Bytes MoviePackage(const std::string& name, const std::string& sourceText, std::string* problem)
{
    jotsource::Parsed parsed;
    std::string why;
    if (!jotsource::Parse(sourceText, &parsed, &why)) {
        *problem = name + ".txt: " + why;
        return {};
    }
    const jotmovie::MovieFiles files = jotsource::WriteMovie(parsed.source);
    // The three fixed entries carry the movie's name, so packages made from one shared source
    // differ in their entry names.
    std::vector<datatest::ArchiveEntry> entries = {{name + ".jot", files.image},
                                                   {name + ".const", files.constFile},
                                                   {name + ".geo", jotsource::Geometry(parsed.source)}};
    for (auto& [bitmapName, bytes] : jotsource::BitmapFiles(parsed.source))
        entries.push_back({bitmapName, bytes});
    return datatest::FlashFile(datatest::BigArchive(entries));
}

bool AddMovies(const std::string& sources, std::vector<Resource>* out, std::string* problem)
{
    // Movies appended before a failure stay in `out`; nothing is rolled back.
    for (size_t i = 0; i < kSampleMovieCount; ++i)
        if (!AddMovie(sources, kSampleMovies[i], kSampleMovies[i], out, problem))
            return false;
    for (size_t i = 0; i < kCakMovieCount; ++i)
        if (!AddMovie(sources, kCakMovies[i].name, kCakMovies[i].source, out, problem))
            return false;
    // Each movie a data set brings in: the HUD's with the global UI package the HUD holds, the main menu's with
    // the data set "mainmenu" the menu's entry loads, so that the root movie's first request finds it.
    struct Holder {
        std::vector<const char*> movies;
        const char*              dataset;
        const char*              what;
    };
    const Holder holders[] = {
        {{kHudMovie, kDialogMovie, kMessageMovie, kCardSelectorMovie, kHandheldMovie, kHandheldOptionsMovie},
         "globalui",
         "global UI package \"globalui\" (the HUD's, the dialog box's, the message box's, the card "
         "selector's and the handheld's movies and the options screen's of play, movies/q7x_hud.txt, "
         "q7x_g2d.txt, q7x_mdi.txt, q7x_m2m.txt, q7x_pda.txt, q7x_opt.txt)"},
        {{kMenuMovie, kCreditsMovie}, "mainmenu",
         "data set \"mainmenu\" (the main menu's and the credits' movies, movies/q7x_mmu.txt, q7x_crd.txt)"}};
    for (const Holder& holder : holders) {
        const u32 datasetId = EResourceNameToId(holder.dataset);
        const auto dataset = std::find_if(out->begin(), out->end(), [datasetId](const Resource& r) {
            return std::strcmp(r.set, "datasets") == 0 && r.id == datasetId;
        });
        // Pointers into `out`, valid because nothing is appended to it from here until Dataset has
        // read them.
        std::vector<const Resource*> members;
        for (const char* name : holder.movies) {
            const u32 movieId = EResourceNameToId(name);
            const auto movie = std::find_if(out->begin(), out->end(), [movieId](const Resource& r) {
                return std::strcmp(r.set, "flashes") == 0 && r.id == movieId;
            });
            // Both lookups are checked here, inside the member loop, so a holder must list at
            // least one movie for its data set to be checked before it is written to.
            if (movie == out->end() || dataset == out->end()) {
                *problem = std::string("the resources lack the movie ") + name + " or the data set " + holder.dataset;
                return false;
            }
            members.push_back(&*movie);
        }
        // Replaces the data set's former content outright; whatever it held before is not merged
        // in.
        dataset->bytes = Dataset(members);
        dataset->what = holder.what;
    }
    return true;
}

}   // namespace sampledisc

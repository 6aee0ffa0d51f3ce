// The language chosen under Help > Language, kept in config.dat as LANGUAGE
// under [OPTIONS]: written last and only when given, read back as the file
// has it, and a file whose user never chose left without the section.

#include "settingschecks.h"

using namespace engine;
using namespace settings;
using namespace settingschecks;
using files::TempFolder;

namespace {

const std::string kTurkish = "[OPTIONS]\r\nLANGUAGE=tr\r\n";

// What the window's save at the close writes for a choice, or for none, and
// what the next start reads; a value the file holds already costs no write.
void savedThenLoaded()
{
    const std::string plain = defaultFileText();
    struct Row {
        const char *name;
        std::optional<std::string> before;
        std::optional<std::string> chosen;
        std::string after;
        std::string loaded;
    };
    // clang-format off
    const Row rows[] = {
        {"no choice adds nothing", plain, std::nullopt, plain, ""},
        {"no choice, no file", std::nullopt, std::nullopt, plain, ""},
        {"a choice comes last", plain, "tr", plain + kTurkish, "tr"},
        {"into a file not there yet", std::nullopt, "en", plain + "[OPTIONS]\r\nLANGUAGE=en\r\n", "en"},
        {"no choice keeps the file's", plain + kTurkish, std::nullopt, plain + kTurkish, "tr"},
        {"the same choice again", plain + kTurkish, "tr", plain + kTurkish, "tr"},
        {"another choice", plain + kTurkish, "system", plain + "[OPTIONS]\r\nLANGUAGE=system\r\n", "system"},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        if (row.before)
            CHECK(files::writeBytes(path, *row.before));
        ProfileFile file(path);
        const LoadedSettings atStart = Load(file);
        const auto identity = files::fileIdentity(path);
        Save(file, atStart.portIndex, atStart.config, LnbSections::Written, {}, std::nullopt, row.chosen);
        CHECK_EQ(files::readBytes(path), std::optional(row.after));
        if (row.before == row.after)
            CHECK(files::fileIdentity(path) == identity);
        CHECK_EQ(Load(path).language, row.loaded);
    });
}

// The recent files go before the language, which ends the file.
void afterTheRecentFiles()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    Save(path, 0, Configuration(), LnbSections::Written, {}, RecentFiles{fs::path("/data/roof.dat")}, "tr");
    CHECK_EQ(files::readBytes(path),
             std::optional(defaultFileText() + "[RECENT]\r\nFILE1=/data/roof.dat\r\n" + kTurkish));
}

}  // namespace

int main(int argc, char **argv)
{
    files::setCacheFolder(cacheFolder().path());
    // clang-format off
    const check::Test tests[] = {
        {"saved then loaded", savedThenLoaded},
        {"after the recent files", afterTheRecentFiles},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}

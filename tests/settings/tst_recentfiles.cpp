// The list of recently used files in config.dat: what a save writes and
// removes under [RECENT], what it leaves alone, and what a load reads back.

#include "settingschecks.h"

#include "settings/location.h"

using namespace engine;
using namespace settings;
using namespace settingschecks;
using files::TempFolder;

namespace {

fs::path utf8Path(std::string_view text)
{
    return fs::path(std::u8string(text.begin(), text.end()));
}

RecentFiles pathsOf(const std::vector<std::string> &texts)
{
    RecentFiles paths;
    for (const std::string &text : texts)
        paths.push_back(utf8Path(text));
    return paths;
}

std::vector<std::string> textsOf(const RecentFiles &paths)
{
    std::vector<std::string> texts;
    for (const fs::path &path : paths)
        texts.push_back(files::utf8(path));
    return texts;
}

std::string recentSection(const std::vector<std::string> &values)
{
    std::string text = "[RECENT]\r\n";
    for (std::size_t n = 0; n < values.size(); ++n)
        text += "FILE" + std::to_string(n + 1) + "=" + values[n] + "\r\n";
    return text;
}

// What a save writes for a list, what the file then holds, and what a load
// reads back, from a file of the defaults or one not there yet.
void savedThenLoaded()
{
    const std::string plain = defaultFileText();
    struct Row {
        const char *name;
        std::optional<std::string> before;
        std::vector<std::string> saved;  // UTF-8
        std::string after;
        std::vector<std::string> loaded;  // UTF-8
        PortMapEdits portMap = {};
    };
    PortMapEdits bound;
    bound[2] = "/dev/ttyUSB0";
    std::vector<std::string> nine, firstEight;
    for (int n = 1; n <= 9; ++n)
        nine.push_back("/data/dish" + std::to_string(n) + ".dat");
    firstEight.assign(nine.begin(), nine.begin() + 8);
    // clang-format off
    const Row rows[] = {
        {"into a file not there yet", std::nullopt, {"/data/roof.dat", "/data/garden.dat"},
         plain + recentSection({"/data/roof.dat", "/data/garden.dat"}), {"/data/roof.dat", "/data/garden.dat"}},
        {"Turkish letters in the code page's bytes", plain, {"/veri/\u00E7at\u0131 \u011Fi\u015F.dat"},
         plain + recentSection({"/veri/\xE7""at\xFD \xF0i\xFE.dat"}), {"/veri/\u00E7at\u0131 \u011Fi\u015F.dat"}},
        {"after the port list", plain, {"/data/roof.dat"},
         plain + "[PORTMAP]\r\nCOM2=/dev/ttyUSB0\r\n" + recentSection({"/data/roof.dat"}), {"/data/roof.dat"}, bound},
        {"an empty list adds no keys", plain, {}, plain, {}},
        {"no more than eight", plain, nine, plain + recentSection(firstEight), firstEight},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        if (row.before)
            CHECK(files::writeBytes(path, *row.before));
        Save(path, 0, Configuration(), LnbSections::Written, row.portMap, pathsOf(row.saved));
        CHECK_EQ(files::readBytes(path), std::optional(row.after));
        CHECK_EQ(textsOf(Load(path).recentFiles), row.loaded);
    });
}

// A list saved over the one in the file: changed keys rewritten, keys past
// the new list's end gone with their lines, everything else byte for byte.
// An unchanged list writes nothing at all, and a save without a list leaves
// the section alone.
void savedOverAList()
{
    const std::string plain = defaultFileText();
    const std::string handWritten = "[RECENT]\r\n; mine\r\n FILE1 = /a.dat \r\nFILE2=/b.dat\r\nFILE3=/c.dat\r\n"
                                    "FILE4=/d.dat\r\nFILE3=/hidden.dat\r\n";
    struct Row {
        const char *name;
        std::optional<std::vector<std::string>> saved;
        std::string after;
    };
    // clang-format off
    const Row rows[] = {
        {"unchanged", std::vector<std::string>{"/a.dat", "/b.dat", "/c.dat", "/d.dat"}, plain + handWritten},
        {"no list given", std::nullopt, plain + handWritten},
        {"shorter", std::vector<std::string>{"/b.dat", "/a.dat"},
         plain + "[RECENT]\r\n; mine\r\nFILE1=/b.dat\r\nFILE2=/a.dat\r\n"},
        {"empty", std::vector<std::string>{}, plain + "[RECENT]\r\n; mine\r\n"},
        {"longer", std::vector<std::string>{"/new.dat", "/a.dat", "/b.dat", "/c.dat", "/d.dat"},
         plain + "[RECENT]\r\n; mine\r\nFILE1=/new.dat\r\nFILE2=/a.dat\r\nFILE3=/b.dat\r\nFILE4=/c.dat\r\n"
                 "FILE3=/hidden.dat\r\nFILE5=/d.dat\r\n"},
    };
    // clang-format on
    check::forEachRow(rows, [&](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        CHECK(files::writeBytes(path, plain + handWritten));
        const auto identity = files::fileIdentity(path);
        // As the window does: the file read at start-up saved at the close.
        ProfileFile file(path);
        const LoadedSettings atStart = Load(file);
        std::optional<RecentFiles> saved;
        if (row.saved)
            saved = pathsOf(*row.saved);
        Save(file, atStart.portIndex, atStart.config, LnbSections::Written, {}, saved);
        CHECK_EQ(files::readBytes(path), std::optional(row.after));
        // A file replaced or written in place would show another identity or
        // leave a rollback copy; one not written shows neither.
        if (row.after == plain + handWritten)
            CHECK(files::fileIdentity(path) == identity);
        CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
    });
}

// Every path goes into a value that reads back as the same path: in the code
// page as earlier versions wrote it where that can be, else escaped after a
// prefix no real path starts with, the file staying 8-bit text.
void pathsAsValues()
{
    struct Row {
        const char *name;
        fs::path path;
        std::optional<std::string> value;  // nothing: left out of a save
    };
    const Row rows[] = {
        {"ASCII", utf8Path("/data/roof.dat"), "/data/roof.dat"},
        {"Turkish letters in the code page", utf8Path("/veri/\u0130zmir \u015Fube.dat"), "/veri/\xDDzmir \xFEube.dat"},
        {"blanks inside", utf8Path("/my data/roof 2.dat"), "/my data/roof 2.dat"},
        {"a blank at the end", utf8Path("/data/roof.dat "), "/data/roof.dat "},
        {"quoted", utf8Path("\"/data/roof.dat\""), "\"/data/roof.dat\""},
        {"Greek", utf8Path("/data/\u0395\u03BB\u03BB\u03AC\u03B4\u03B1.dat"),
         "?utf8:/data/%CE%95%CE%BB%CE%BB%CE%AC%CE%B4%CE%B1.dat"},
        {"Greek with a percent sign", utf8Path("/100%/\u03A9mega.dat"), "?utf8:/100%25/%CE%A9mega.dat"},
        {"Chinese", utf8Path("/data/\u8A2D\u5B9A.dat"), "?utf8:/data/%E8%A8%AD%E5%AE%9A.dat"},
        {"outside the basic plane", utf8Path("/data/\U0001F4E1.dat"), "?utf8:/data/%F0%9F%93%A1.dat"},
        {"a line break", utf8Path("/data/roof\n.dat"), "?utf8:/data/roof%0A.dat"},
        {"code-page bytes that read as UTF-8", utf8Path("/data/\u00C3\u00A7.dat"), "?utf8:/data/%C3%83%C2%A7.dat"},
        {"starts as an escaped value", utf8Path("?utf8:roof.dat"), "?utf8:?utf8:roof.dat"},
        {"as long as a value", utf8Path("/" + std::string(2046, 'a')), "/" + std::string(2046, 'a')},
        {"longer than a value", utf8Path("/" + std::string(2047, 'a')), std::nullopt},
        {"escaped longer than a value", utf8Path("/\u03A9" + std::string(2039, 'a')), std::nullopt},
        {"empty", fs::path(), std::nullopt},
#ifdef _WIN32
        {"a lone surrogate", fs::path(std::wstring(L"C:\\a\xD800.dat")), "?utf8:C:\\a%ED%A0%80.dat"},
#else
        // A name from an 8-bit system: its bytes, which are no UTF-8.
        {"not UTF-8", fs::path(std::string("/caf\xE9/\xDDzmir.dat")), "?utf8:/caf%E9/%DDzmir.dat"},
#endif
    };
    check::forEachRow(rows, [](const Row &row) {
        const std::optional<std::string> value = valueOfPath(row.path);
        CHECK_EQ(value, row.value);
        if (value)
            CHECK(pathOfValue(*value).native() == row.path.native());

        TempFolder folder;
        const fs::path path = folder / "config.dat";
        // The defaults there already, so that only the list costs writes.
        CHECK(files::writeBytes(path, defaultFileText()));
        Save(path, 0, Configuration(), LnbSections::Written, {},
             RecentFiles{utf8Path("/first.dat"), row.path, utf8Path("/last.dat")});
        RecentFiles expected{utf8Path("/first.dat"), utf8Path("/last.dat")};
        if (row.value)
            expected.insert(expected.begin() + 1, row.path);
        const RecentFiles loaded = Load(path).recentFiles;
        CHECK_EQ(loaded.size(), expected.size());
        for (std::size_t i = 0; i < std::min(loaded.size(), expected.size()); ++i)
            CHECK(loaded[i].native() == expected[i].native());
        // The rest of the file as it was, the list after it.
        const std::string bytes = files::readBytes(path).value_or(std::string());
        CHECK(bytes.starts_with(defaultFileText() + "[RECENT]\r\nFILE1=/first.dat\r\n"));
    });
}

// A list edited by hand: gaps and empty keys close up, names match in any
// case, and a list typed in UTF-8 names the same files.
void handEditedListLoads()
{
    struct Row {
        const char *name;
        std::string section;
        std::vector<std::string> loaded;
    };
    // clang-format off
    const Row rows[] = {
        {"gaps", "[RECENT]\r\nFILE3=/c.dat\r\nFILE1=/a.dat\r\nFILE6=/f.dat\r\n", {"/a.dat", "/c.dat", "/f.dat"}},
        {"empty and blank keys", "[RECENT]\r\nFILE1=\r\nFILE2=  \r\nFILE3=/c.dat\r\nFILE4=\"\"\r\n", {"/c.dat"}},
        {"names in any case, quotes dropped", "[recent]\r\nfile2 = \"/my data/b.dat\"\r\nFile1=/a.dat\r\n",
         {"/a.dat", "/my data/b.dat"}},
        {"past FILE8 is not read", "[RECENT]\r\nFILE8=/h.dat\r\nFILE9=/i.dat\r\nFILE0=/z.dat\r\n", {"/h.dat"}},
        {"code page and UTF-8", "[RECENT]\r\nFILE1=/\xDDzmir.dat\r\nFILE2=/\xC4\xB0zmir.dat\r\n",
         {"/\u0130zmir.dat", "/\u0130zmir.dat"}},
        {"escaped, small hexadecimal digits and a lone percent sign", "[RECENT]\r\nFILE1=?utf8:/a%zz%4a%ce%a9%\r\n",
         {"/a%zzJ\u03A9%"}},
        {"no section", "", {}},
    };
    // clang-format on
    check::forEachRow(rows, [](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        CHECK(files::writeBytes(path, defaultFileText() + row.section));
        CHECK_EQ(textsOf(Load(path).recentFiles), row.loaded);
    });
}

// A configuration file belongs to no computer: saving one keeps the list
// that was in it and never starts one.
void configurationFilesKeepNoList()
{
    TempFolder folder;
    const fs::path kept = folder / "kept.dat";
    const std::string withList = defaultFileText() + recentSection({"/a.dat"});
    CHECK(files::writeBytes(kept, withList));
    Configuration config = OpenConfiguration(kept);
    config.satNames[1] = "HOTBIRD";
    SaveConfiguration(kept, config);
    std::string expected = withList;
    replaceOnce(expected, "NO1=TURKSAT", "NO1=HOTBIRD");
    CHECK_EQ(files::readBytes(kept), std::optional(expected));

    const fs::path made = folder / "new.dat";
    SaveConfiguration(made, config);
    CHECK(files::readBytes(made)->find("[RECENT]") == std::string::npos);
}

// The close while another file is in use: only this computer's keys and
// INUSE are written, the configuration's keys byte for byte as they were;
// the load reads INUSE back, and the close with config.dat in use removes it.
void computerSettingsLeaveTheConfiguration()
{
    std::string configuration = defaultFileText();
    replaceOnce(configuration, "[SATLIST]\r\n", "[SATLIST]\r\n; my dish\r\n");
    replaceOnce(configuration, "NO1=TURKSAT", "NO1=ASTRA");
    replaceOnce(configuration, "FREQ1=11919", "FREQ1 = 0x2E8F");
    struct Row {
        const char *name;
        fs::path inUse;
        std::string recentBefore;  // [RECENT]'s keys as the file had them
        std::string recentAfter;   // as the save leaves them
    };
    // clang-format off
    const Row rows[] = {
        {"a name config.dat holds", utf8Path("/data/roof.dat"), "FILE1=/old.dat\r\n",
         "FILE1=/data/roof.dat\r\nFILE2=/old.dat\r\nINUSE=/data/roof.dat\r\n"},
        {"Turkish letters in the code page's bytes", utf8Path("/veri/\u0130zmir.dat"),
         "FILE1=/old.dat\r\nINUSE=/old.dat\r\n",
         "FILE1=/veri/\xDDzmir.dat\r\nINUSE=/veri/\xDDzmir.dat\r\nFILE2=/old.dat\r\n"},
        {"a name outside the code page, kept escaped", utf8Path("/data/\u8A2D\u5B9A.dat"),
         "FILE1=/old.dat\r\nINUSE=/old.dat\r\n",
         "FILE1=?utf8:/data/%E8%A8%AD%E5%AE%9A.dat\r\nINUSE=?utf8:/data/%E8%A8%AD%E5%AE%9A.dat\r\nFILE2=/old.dat\r\n"},
    };
    // clang-format on
    check::forEachRow(rows, [&](const Row &row) {
        TempFolder folder;
        const fs::path path = folder / "config.dat";
        CHECK(files::writeBytes(path, configuration + "[RECENT]\r\n" + row.recentBefore));
        PortMapEdits bound;
        bound[2] = "/dev/ttyUSB0";
        ProfileFile file(path);
        const LoadedSettings atStart = Load(file);
        SaveComputerSettings(file, 3, row.inUse, bound, RecentFiles{row.inUse, utf8Path("/old.dat")}, "tr");
        std::string expected = configuration;
        replaceOnce(expected, "PORT=0", "PORT=3");
        expected += "[RECENT]\r\n" + row.recentAfter + "[PORTMAP]\r\nCOM2=/dev/ttyUSB0\r\n[OPTIONS]\r\nLANGUAGE=tr\r\n";
        CHECK_EQ(files::readBytes(path), std::optional(expected));
        const LoadedSettings next = Load(path);
        CHECK(next.config == atStart.config);
        CHECK_EQ(next.config.satNames[1], std::string("ASTRA"));
        CHECK_EQ(next.fileInUse.has_value(), row.recentAfter.find("INUSE") != std::string::npos);
        if (next.fileInUse)
            CHECK_EQ(files::utf8(*next.fileInUse), files::utf8(row.inUse));
        // The next close, with config.dat in use, takes INUSE away.
        ProfileFile again(path);
        Save(again, 3, Load(again).config, LnbSections::Written, bound, Load(again).recentFiles, "tr");
        CHECK(!Load(path).fileInUse);
        CHECK(files::readBytes(path)->find("INUSE") == std::string::npos);
    });
}

// A file that could not be read at start-up is not written by the close of
// another file in use either.
void computerSettingsRefuseAFileUnreadAtStartUp()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    CHECK(fs::create_directory(path));
    ProfileFile file(path);
    CHECK_EQ(writeError([&] { SaveComputerSettings(file, 0, utf8Path("/data/roof.dat"), {}, {}); }),
             std::optional("Unable to write to " + displayPath(path) + ": it could not be read at start-up"));
}

}  // namespace

int main(int argc, char **argv)
{
    files::setCacheFolder(cacheFolder().path());
    // clang-format off
    const check::Test tests[] = {
        {"saved then loaded", savedThenLoaded},
        {"saved over a list", savedOverAList},
        {"paths as values", pathsAsValues},
        {"hand-edited list loads", handEditedListLoads},
        {"configuration files keep no list", configurationFilesKeepNoList},
        {"computer settings leave the configuration", computerSettingsLeaveTheConfiguration},
        {"computer settings refuse a file unread at start-up", computerSettingsRefuseAFileUnreadAtStartUp},
    };
    // clang-format on
    return check::runAll(tests, argc, argv);
}

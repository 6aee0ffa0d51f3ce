// What only Windows has: delete sharing, file attributes, and the times of
// FAT, which keeps whole seconds, every other one.

#include "settingschecks.h"

#include "settings/profilefile.h"

#include <windows.h>

using namespace settings;
using namespace settingschecks;
using files::TempFolder;

namespace {

// The classic Windows rename, and Wine's, refuse to replace a file that any
// handle has open; a rename with POSIX semantics on a newer NTFS may allow it
// when that handle shares delete. Either the save fails whole, or it succeeds
// and the reader still sees the old text.
void replaceWhileOpenWithDeleteSharing()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    const std::string before = "[A]\r\nK=1\r\n";
    CHECK(files::writeBytes(path, before));

    const HANDLE reader =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(reader != INVALID_HANDLE_VALUE);
    const std::optional<std::string> message = writeError([&] { ProfileFile(path).writeString("A", "K", "2"); });
    char buffer[64];
    DWORD count = 0;
    const bool read = ReadFile(reader, buffer, sizeof buffer, &count, nullptr);
    CloseHandle(reader);

    CHECK(read);
    CHECK_EQ(std::string(buffer, count), before);
    CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
    if (message) {
        CHECK_EQ(*message, "Unable to write to " + files::utf8(path));
        CHECK_EQ(files::readBytes(path), std::optional(before));
        check::note("a file open with delete sharing is not replaced; the save reports it");
    } else {
        CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=2\r\n"));
        check::note("a file open with delete sharing is replaced; the reader keeps the old text");
    }
}

// A hidden config.dat stays hidden, as it would after a direct write.
void attributesKept()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    CHECK(files::writeBytes(path, "[A]\r\nK=1\r\n"));
    CHECK(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));

    ProfileFile(path).writeString("A", "K", "2");

    CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=2\r\n"));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    CHECK(attributes != INVALID_FILE_ATTRIBUTES);
    CHECK_EQ(attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), DWORD(FILE_ATTRIBUTE_HIDDEN));
    CHECK_EQ(files::entries(folder.path()), kOnlyConfig);
}

// FAT keeps file times in whole seconds, every other one: a change of the
// same size made within them leaves the time the file had, and is read all
// the same. The times are set here as FAT would leave them.
void changeWithinTheTimesResolution()
{
    TempFolder folder;
    const fs::path path = folder / "config.dat";
    CHECK(files::writeBytes(path, "[A]\r\nK=1\r\nX=1\r\n"));
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER steps{};
    steps.LowPart = now.dwLowDateTime;
    steps.HighPart = now.dwHighDateTime;
    steps.QuadPart -= steps.QuadPart % 20000000;
    const FILETIME whole{steps.LowPart, steps.HighPart};
    const auto setTime = [&] {
        const HANDLE handle = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool set = handle != INVALID_HANDLE_VALUE && SetFileTime(handle, nullptr, nullptr, &whole);
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        return set;
    };
    CHECK(setTime());

    ProfileFile file(path);
    CHECK(files::writeBytes(path, "[A]\r\nK=1\r\nX=9\r\n"));
    CHECK(setTime());
    file.writeString("A", "L", "3");
    CHECK_EQ(files::readBytes(path), std::optional<std::string>("[A]\r\nK=1\r\nX=9\r\nL=3\r\n"));
}

}  // namespace

std::vector<check::Test> settingschecks::platformTests()
{
    return {
        {"replace while open with delete sharing", replaceWhileOpenWithDeleteSharing},
        {"hidden attribute kept", attributesKept},
        {"a change within the times' resolution is read", changeWithinTheTimesResolution},
    };
}

/*
 * Denies reading through an exclusive handle held while the action runs, and skips the memory
 * check.
 */
#include "settingschecks.h"

#include <windows.h>

void settingschecks::whileUnreadable(const fs::path &path, const std::function<void()> &action)
{
    // With share mode 0, further opens of the file fail until CloseHandle.
    const HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(holder != INVALID_HANDLE_VALUE);
    action();
    CloseHandle(holder);
}

std::optional<std::string> settingschecks::errorWithMemoryBelow(std::uint64_t, const std::function<void()> &)
{
    check::skip("the memory of a process is not limited here");
}

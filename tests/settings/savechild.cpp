// Saves one of the two test configurations into a file and exits: the child
// process that the crash test kills in the middle of its save.
//
// Usage: save-child FILE VARIANT

#include "savevariants.h"
#include "settings/configfile.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("Usage: save-child FILE VARIANT\n", stderr);
        return 2;
    }
    const int variant = std::atoi(argv[2]);
    try {
        settings::Save(argv[1], savevariants::port(variant), savevariants::config(variant));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

#pragma once

// A process a test starts must not outlive it, however the test ends.

#include <QProcess>

#ifdef __linux__
#include <signal.h>
#include <sys/prctl.h>
#endif

// Has the process end when the test does; a program that drops its
// privileges loses this, but ends with the X server all the same.
inline void endsWithTheTest(QProcess &process)
{
#ifdef __linux__
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#else
    Q_UNUSED(process);
#endif
}

#pragma once

// velmora-cli's command line: a command, its file, and the options that
// command takes, read with QCommandLineParser.

#include <QString>
#include <QStringList>

#include <optional>

namespace cli {

struct Options {
    enum class Command { Help, Version, Send, Check, Show, Frames, Ports, Sheet, Import };

    Command command = Command::Help;
    QString file;                 // send, check, show, frames and sheet; import: the list
    QString output;               // sheet: the PDF to write
    std::optional<QString> port;  // send: as given; nothing for config.dat's choice
    int timeoutSeconds = 10;      // send
    std::optional<QString> log;   // send: where to write the transfer log
    bool json = false;            // send, show, ports
    bool quiet = false;           // send
    bool repeat = false;          // send: one meter after another on the same port
    std::optional<int> count;     // send --repeat: how many meters, else until Ctrl+C
    std::optional<QString> sheet; // send: the PDF to write after each upload
    bool csv = false;               // show: the transponder list as CSV
    std::optional<char> separator;  // show --csv: as chosen, else the system's rule
    bool turkishHeader = false;     // show --csv: the header's words in Turkish
    QString into;                   // import: the configuration file the list goes into
};

struct ParsedOptions {
    std::optional<Options> options;
    QString error;  // why the command line is not understood, when options is empty
};

// The arguments as the system gave them, the program's own path first.
ParsedOptions parseOptions(const QStringList &arguments);

// The usage, the commands, the options and the exit codes, in the language
// in effect.
QString helpText();

}  // namespace cli

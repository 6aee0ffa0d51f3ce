/*
 * Turns the command line into an Options value or a message saying why it is not understood, and
 * builds the help text. A table says which names and options each command takes, and the arguments
 * are held against it once Qt has split them. The checks run in a fixed order: syntax, help and
 * version, the command, its names, its options, then the values. Options are gathered in a local
 * that reaches the caller only when nothing was refused. Messages are translated as they are made,
 * so the translators must be installed first.
 */
#include "cli/options.h"

#include "app/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <optional>
#include <utility>
#include <vector>

namespace cli {

namespace {

// One row of the command table, the rule parseOptions() holds a command line against. The row says
// which names must follow the command (none, FILE, or FILE and an output) and which options are
// accepted; --csv on send is refused because send's row lacks it.
struct CommandInfo {
    const char *name;
    Options::Command command;
    bool takesFile;
    // Long names without dashes, spelled as they are registered with the parser, since they are
    // compared as text.
    QStringList options;  // the options it takes besides --help
    bool takesOutput = false;  // a second name after FILE: the file it writes
};

// Built on the first call and kept for the rest of the run, so a pointer to a row stays valid
// after the search that found it.
const std::vector<CommandInfo> &commands()
{
    // A new command needs a row here, a line in helpText(), which does not read this table, and a
    // case in main()'s switch; a new option must also be registered in parseOptions().
    static const std::vector<CommandInfo> table{
        {"send",
         Options::Command::Send,
         true,
         {QStringLiteral("port"), QStringLiteral("timeout"), QStringLiteral("log"), QStringLiteral("json"),
          QStringLiteral("quiet"), QStringLiteral("repeat"), QStringLiteral("count"), QStringLiteral("sheet")}},
        {"check", Options::Command::Check, true, {}},
        {"show",
         Options::Command::Show,
         true,
         {QStringLiteral("json"), QStringLiteral("csv"), QStringLiteral("separator"),
          QStringLiteral("header-language")}},
        {"frames", Options::Command::Frames, true, {}},
        {"ports", Options::Command::Ports, false, {QStringLiteral("json")}},
        {"sheet", Options::Command::Sheet, true, {}, true},
        {"import", Options::Command::Import, true, {QStringLiteral("into")}},
    };
    return table;
}

// Two columns, the second starting where the longest first one ends.
QString columns(const std::vector<std::pair<QString, QString>> &rows)
{
    // The width comes from the rows themselves: with "0" and "130" it is 3, so "0" gets two spaces
    // of padding before the two that part the columns.
    qsizetype width = 0;
    for (const auto &row : rows)
        width = std::max(width, row.first.size());
    QString text;
    // A negative field width makes arg() pad on the right, which keeps the first column flush
    // left.
    for (const auto &[left, right] : rows)
        text += QStringLiteral("  %1  %2\n").arg(left, -static_cast<int>(width)).arg(right);
    return text;
}

// The options of show --csv and import; why they are not understood, or nothing.
std::optional<QString> readListOptions(const QCommandLineParser &parser, const QCommandLineOption &csv,
                                       const QCommandLineOption &separator, const QCommandLineOption &headerLanguage,
                                       const QCommandLineOption &into, Options &options)
{
    // parseOptions() calls this after holding the options against the command's row, so --csv can
    // be set only for show.
    options.csv = parser.isSet(csv);
    if (options.csv && parser.isSet(QStringLiteral("json")))
        return QCoreApplication::translate("cli", "show takes --csv or --json, not both.");
    // This catches show with --separator or --header-language but no --csv; other commands have
    // been refused these two already. The first name of each is its long one, the only one it has.
    for (const QCommandLineOption *option : {&separator, &headerLanguage}) {
        if (parser.isSet(*option) && !options.csv)
            return QCoreApplication::translate("cli", "--%1 goes with --csv.").arg(option->names().constFirst());
    }
    if (parser.isSet(separator)) {
        const QString value = parser.value(separator);
        // The tab has three spellings: the word in any case, a real tab character, and a backslash
        // followed by t, which a shell may pass on unchanged. Anything else is refused, an empty
        // value too.
        if (value == QLatin1String(",") || value == QLatin1String(";"))
            options.separator = value.at(0).toLatin1();
        else if (value.compare(QLatin1String("tab"), Qt::CaseInsensitive) == 0 || value == QLatin1String("\t") ||
                 value == QLatin1String("\\t"))
            options.separator = '\t';
        else
            return QCoreApplication::translate("cli", "--separator takes \",\", \";\" or \"tab\", not \"%1\".")
                .arg(value);
    }
    if (parser.isSet(headerLanguage)) {
        // Case does not count for the match, but the refusal quotes the value as it was typed.
        const QString value = parser.value(headerLanguage).toLower();
        if (value != QLatin1String("en") && value != QLatin1String("tr"))
            return QCoreApplication::translate("cli", "--header-language takes \"en\" or \"tr\", not \"%1\".")
                .arg(parser.value(headerLanguage));
        options.turkishHeader = value == QLatin1String("tr");
    }
    if (options.command == Options::Command::Import) {
        // An empty value, as from --into "", counts as none, so an import does not go on without a
        // name to save to.
        if (!parser.isSet(into) || parser.value(into).isEmpty())
            return QCoreApplication::translate("cli", "import needs --into FILE.");
        options.into = parser.value(into);
    }
    return std::nullopt;
}

}  // namespace

// Puts the text together on each call, since translate() answers in the language installed at that
// moment. The three tables go through columns() one by one, so each has its own width.
QString helpText()
{
    QString text = QCoreApplication::translate("cli", "Usage: velmora-cli COMMAND [FILE] [options]") + u'\n' + u'\n';
    text +=
        QCoreApplication::translate(
            "cli", "Loads a configuration into the satellite meter over a serial port, as the window's Send does, or "
                   "looks at one, with no window.") +
        u'\n' + u'\n';
    text += QCoreApplication::translate("cli", "Commands:") + u'\n';
    text += columns({
        {QStringLiteral("send FILE"),
         QCoreApplication::translate("cli", "check FILE as Send does, then upload it to the meter")},
        {QStringLiteral("check FILE"),
         QCoreApplication::translate("cli", "list every value of FILE the meter cannot hold")},
        {QStringLiteral("show FILE"),
         QCoreApplication::translate("cli", "print the satellites, their transponders and the LNBs of FILE")},
        {QStringLiteral("frames FILE"),
         QCoreApplication::translate("cli", "print the 64 frames a Send of FILE would write, in hex")},
        {QStringLiteral("ports"),
         QCoreApplication::translate("cli", "list the serial ports present, with what the system tells of each")},
        {QStringLiteral("sheet FILE OUT.pdf"),
         QCoreApplication::translate("cli", "write a sheet of the satellites, transponders and LNBs of FILE as PDF")},
        {QStringLiteral("import LIST --into FILE"),
         QCoreApplication::translate("cli", "take the satellites and transponders of the CSV list LIST into FILE, "
                                            "a new file when there is none; every row refused is named")},
    });
    text += u'\n' +
            QCoreApplication::translate(
                "cli", "FILE is a configuration file: config.dat itself, or one saved from the window.") +
            u'\n' + u'\n';
    text += QCoreApplication::translate("cli", "Options:") + u'\n';
    text += columns({
        {QStringLiteral("--port PORT"),
         QCoreApplication::translate("cli", "send: COM1 to COM8, the device config.dat binds it to, or a device "
                                            "(COM12, /dev/ttyUSB0, ttyUSB0, a name in "
                                            "/dev/serial/by-id); without it, the port config.dat has chosen")},
        {QStringLiteral("--timeout SECONDS"),
         QCoreApplication::translate("cli",
                                     "send: give up when the meter gives no valid answer for this long (default 10)")},
        {QStringLiteral("--log FILE"),
         QCoreApplication::translate("cli",
                                     "send: write the transfer log to FILE, as the window's transfer log saves it")},
        {QStringLiteral("--json"),
         QCoreApplication::translate("cli", "send, show, ports: print JSON on standard output")},
        {QStringLiteral("--quiet"), QCoreApplication::translate("cli", "send: print errors only")},
        {QStringLiteral("--csv"),
         QCoreApplication::translate("cli", "show: print the transponder list as CSV (UTF-8), for a spreadsheet")},
        {QStringLiteral("--separator SEP"),
         QCoreApplication::translate("cli", "show --csv: the separator, \",\", \";\" or \"tab\"; without it \";\" "
                                            "where numbers have a decimal comma, else \",\"")},
        {QStringLiteral("--header-language LANG"),
         QCoreApplication::translate("cli", "show --csv: the header's words in \"en\" (English, the default) or "
                                            "\"tr\" (Turkish)")},
        {QStringLiteral("--into FILE"),
         QCoreApplication::translate("cli", "import: the configuration file the list goes into")},
        {QStringLiteral("--repeat"),
         QCoreApplication::translate("cli", "send: load meter after meter on the same port, the next when the port "
                                            "goes away and comes back, or on Enter at a terminal; Ctrl+C ends")},
        {QStringLiteral("--count N"), QCoreApplication::translate("cli", "send --repeat: end after N meters")},
        {QStringLiteral("--sheet OUT.pdf"),
         QCoreApplication::translate("cli", "send: after the upload, write the sheet of FILE with how the upload "
                                            "ended as PDF")},
        {QStringLiteral("-h, --help"), QCoreApplication::translate("cli", "print this help")},
        {QStringLiteral("--version"), QCoreApplication::translate("cli", "print the version")},
    });
    text += u'\n' + QCoreApplication::translate("cli", "Exit codes:") + u'\n';
    // The rows are pairs and not keyed by the code, so 1 can stand twice, once for its general
    // meaning and once for import's.
    text += columns({
        {QStringLiteral("0"), QCoreApplication::translate("cli", "done; for send, the upload is complete")},
        {QStringLiteral("1"),
         QCoreApplication::translate("cli",
                                     "nothing was sent: the file cannot be read, or a value does not fit the meter")},
        {QStringLiteral("1"),
         QCoreApplication::translate("cli", "import: a row of the list was refused (the others were written), or "
                                            "none could be taken (nothing was written)")},
        {QStringLiteral("2"), QCoreApplication::translate("cli", "the command line is not understood")},
        {QStringLiteral("3"), QCoreApplication::translate("cli", "the port could not be opened")},
        {QStringLiteral("4"), QCoreApplication::translate("cli", "no answer from the meter for --timeout seconds")},
        {QStringLiteral("5"), QCoreApplication::translate("cli", "the port was lost during the upload")},
        {QStringLiteral("130"),
         QCoreApplication::translate("cli",
                                     "interrupted (Ctrl+C): nothing more was sent, DTR dropped, the port closed")},
    });
    return text + u'\n' + app::settingsLine();
}

// Comes back with either options filled or error set. The first failed check ends the work, so the
// message follows the order of the checks and not that of the arguments: "bogus --timeout 0" is
// told about the command, not the number.
ParsedOptions parseOptions(const QStringList &arguments)
{
    QCommandLineParser parser;
    // The descriptions stay empty because helpText() writes its own help. An option with a value
    // name, such as PORT, takes a value; the others are plain switches.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help")}, QString());
    const QCommandLineOption version(QStringLiteral("version"), QString());
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("PORT"));
    const QCommandLineOption timeout(QStringLiteral("timeout"), QString(), QStringLiteral("SECONDS"));
    const QCommandLineOption log(QStringLiteral("log"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption quiet(QStringLiteral("quiet"), QString());
    const QCommandLineOption repeat(QStringLiteral("repeat"), QString());
    const QCommandLineOption count(QStringLiteral("count"), QString(), QStringLiteral("N"));
    const QCommandLineOption sheet(QStringLiteral("sheet"), QString(), QStringLiteral("OUT.pdf"));
    const QCommandLineOption csv(QStringLiteral("csv"), QString());
    const QCommandLineOption separator(QStringLiteral("separator"), QString(), QStringLiteral("SEP"));
    const QCommandLineOption headerLanguage(QStringLiteral("header-language"), QString(), QStringLiteral("LANG"));
    const QCommandLineOption into(QStringLiteral("into"), QString(), QStringLiteral("FILE"));
    parser.addOptions({help, version, port, timeout, log, json, quiet, repeat, count, sheet});
    parser.addOptions({csv, separator, headerLanguage, into});

    ParsedOptions parsed;
    // Leaves parsed.options empty, which is how main() tells a refusal from a result; half-filled
    // options stay behind in the local.
    const auto refused = [&parsed](const QString &error) {
        parsed.error = error;
        return parsed;
    };
    // parse() only reports a bad command line, where QCommandLineParser's process() would print
    // its own text and end the program. An unknown option or a missing value stops here.
    if (!parser.parse(arguments))
        return refused(parser.errorText());

    Options options;
    // Help and version come before the command is looked for, so --help works with no command or
    // an incomplete one; --help wins when both are given.
    if (parser.isSet(help)) {
        options.command = Options::Command::Help;
        parsed.options = options;
        return parsed;
    }
    if (parser.isSet(version)) {
        options.command = Options::Command::Version;
        parsed.options = options;
        return parsed;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return refused(QCoreApplication::translate("cli", "No command given."));
    const CommandInfo *info = nullptr;
    for (const CommandInfo &candidate : commands()) {
        // Names match exactly, so "Send" is not send; the table's names all differ, so at most one
        // row fits.
        if (positional.constFirst() == QLatin1String(candidate.name))
            info = &candidate;
    }
    if (!info)
        return refused(QCoreApplication::translate("cli", "Unknown command \"%1\".").arg(positional.constFirst()));
    options.command = info->command;

    // files counts what stands after the command, names what the row allows. For "sheet a.dat"
    // they are 1 and 2, and OUT.pdf is asked for; for "send a.dat b.dat" they are 2 and 1, and
    // positional.at(2), "b.dat", is named as one too many.
    const qsizetype files = positional.size() - 1;
    const qsizetype names = (info->takesFile ? 1 : 0) + (info->takesOutput ? 1 : 0);
    if (info->takesFile && files == 0)
        return refused(QCoreApplication::translate("cli", "%1 needs a FILE.").arg(positional.constFirst()));
    if (info->takesOutput && files == 1)
        return refused(
            QCoreApplication::translate("cli", "%1 needs OUT.pdf, the file to write.").arg(positional.constFirst()));
    if (files > names)
        return refused(QCoreApplication::translate("cli", "%1 takes no more than that: \"%2\" is one too many.")
                           .arg(positional.constFirst(), positional.at(names + 1)));
    if (info->takesFile)
        options.file = positional.at(1);
    if (info->takesOutput)
        options.output = positional.at(2);

    // The parser accepts a registered option with any command, so each one given is held against
    // the row here. Without this, "check a.dat --port COM1" would be accepted.
    for (const QString &name : parser.optionNames()) {
        const QString longName =
            name == QLatin1String("h") || name == QLatin1String("?") ? QStringLiteral("help") : name;
        if (!info->options.contains(longName))
            return refused(
                QCoreApplication::translate("cli", "%1 does not take --%2.").arg(positional.constFirst(), longName));
    }

    if (parser.isSet(port))
        options.port = parser.value(port);
    if (parser.isSet(timeout)) {
        // toInt() sets ok to false on words, fractions and overflow; 0 and negative numbers get
        // through it, and the range check stops them. The upper limit makes 86400000 milliseconds,
        // below the 2147483647 a 32-bit int holds.
        bool ok = false;
        const int seconds = parser.value(timeout).toInt(&ok);
        // A day at most, which a timer of milliseconds still holds.
        if (!ok || seconds < 1 || seconds > 86400)
            return refused(QCoreApplication::translate(
                               "cli", "--timeout takes a whole number of seconds from 1 to 86400, not \"%1\".")
                               .arg(parser.value(timeout)));
        options.timeoutSeconds = seconds;
    }
    if (parser.isSet(log))
        options.log = parser.value(log);
    if (parser.isSet(sheet))
        options.sheet = parser.value(sheet);
    if (parser.isSet(count)) {
        bool ok = false;
        const int meters = parser.value(count).toInt(&ok);
        // The number is checked before the pairing, so --count 0 without --repeat is told about
        // the number first.
        if (!ok || meters < 1)
            return refused(QCoreApplication::translate("cli", "--count takes a whole number above 0, not \"%1\".")
                               .arg(parser.value(count)));
        if (!parser.isSet(repeat))
            return refused(QCoreApplication::translate("cli", "--count goes with --repeat."));
        options.count = meters;
    }
    // Reads options.command, so it must come after the command is settled; what it fills in stays
    // in the same local.
    if (const std::optional<QString> refusal = readListOptions(parser, csv, separator, headerLanguage, into, options))
        return refused(*refusal);
    options.repeat = parser.isSet(repeat);
    options.json = parser.isSet(json);
    options.quiet = parser.isSet(quiet);
    parsed.options = options;
    return parsed;
}

}  // namespace cli

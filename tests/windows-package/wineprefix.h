#pragma once

// A Wine prefix of the test's own on the test's X server: a private Windows
// installation whose COM ports are Wine's own serial ports, led to paths of
// the test's choosing through the registry as Wine's mount manager expects.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <utility>

class WinePrefix {
public:
    static constexpr int kTimeoutMs = 180000;

    ~WinePrefix() { stopServer(); }

    // Creates the prefix for the display; returns why not, or nothing.
    QString create(const QProcessEnvironment &display)
    {
        for (const char *tool : {"wine", "wineserver", "wineboot"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed (Debian packages wine and wine64)").arg(tool);
        }
        if (!root_.isValid())
            return QStringLiteral("no temporary folder for the Wine prefix");
        environment_ = display;
        environment_.insert(QStringLiteral("WINEPREFIX"), root_.filePath(QStringLiteral("prefix")));
        // Nothing in the test needs Wine's .NET or HTML engines, which it
        // would otherwise offer to download; only errors are of interest.
        // Shortcuts and file types made in the prefix stay there: without
        // winemenubuilder they do not reach the menus of the user running
        // the test.
        environment_.insert(QStringLiteral("WINEDLLOVERRIDES"),
                            QStringLiteral("mscoree,mshtml=;winemenubuilder.exe=d"));
        environment_.insert(QStringLiteral("WINEDEBUG"), QStringLiteral("-all"));
        environment_.insert(QStringLiteral("WINEARCH"), QStringLiteral("win64"));
        environment_.remove(QStringLiteral("QT_QPA_PLATFORM"));
        QByteArray output;
        if (!run(QStringLiteral("wineboot"), {QStringLiteral("--init")}, &output))
            return QStringLiteral("wineboot --init failed: %1").arg(QString::fromLocal8Bit(output));
        return {};
    }

    const QProcessEnvironment &environment() const { return environment_; }

    // The Unix folder behind C:.
    QString driveC() const { return root_.filePath(QStringLiteral("prefix/drive_c")); }
    // The Unix path of a path on C:, C:\users\x as driveC()/users/x.
    QString unixPath(const QString &windowsPath) const
    {
        QString rest = windowsPath.mid(2);
        return driveC() + rest.replace(u'\\', u'/');
    }

    // Runs a Wine program in the prefix, as `wine arguments...`; why it
    // failed, or nothing. What it printed goes to output.
    QString wine(const QStringList &arguments, QByteArray *output = nullptr)
    {
        QByteArray printed;
        const bool ran = run(QStringLiteral("wine"), arguments, &printed);
        if (output)
            *output = printed;
        return ran ? QString()
                   : QStringLiteral("wine %1 failed: %2").arg(arguments.join(u' '), QString::fromLocal8Bit(printed));
    }

    // The values of a registry key by name, "(Default)" for the default
    // one, each as its type and data as reg query prints them (a DWORD as
    // 0x...); nothing when the key is not there.
    struct RegistryValue {
        QString type;
        QString data;
        bool operator==(const RegistryValue &) const = default;
    };
    std::optional<std::map<QString, RegistryValue>> registryValues(const QString &key)
    {
        QByteArray output;
        if (!run(QStringLiteral("wine"), {QStringLiteral("reg"), QStringLiteral("query"), key}, &output))
            return std::nullopt;
        std::map<QString, RegistryValue> values;
        const QString separator = QStringLiteral("    ");
        for (QString line : QString::fromUtf8(output).split(u'\n')) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (!line.startsWith(separator))
                continue;
            line = line.mid(separator.size());
            const qsizetype type = line.indexOf(separator + QStringLiteral("REG_"));
            if (type < 0)
                continue;
            const QString rest = line.mid(type + separator.size());
            const qsizetype data = rest.indexOf(separator);
            values[line.left(type)] = data < 0 ? RegistryValue{rest, QString()}
                                               : RegistryValue{rest.left(data), rest.mid(data + separator.size())};
        }
        return values;
    }

    // Leads each COM port named to a Unix path. Wine's mount manager makes
    // its serial devices from this key whenever the Wine server starts, so
    // the server is stopped here and the next program starts a new one.
    QString setPorts(const QList<std::pair<QString, QString>> &ports)
    {
        QByteArray text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\r\n";
        for (const auto &[port, unixPath] : ports)
            text += QStringLiteral("\"%1\"=\"%2\"\r\n").arg(port, unixPath).toUtf8();
        const QString file = root_.filePath(QStringLiteral("ports.reg"));
        QFile reg(file);
        if (!reg.open(QIODevice::WriteOnly) || reg.write(text) != text.size() || !reg.flush())
            return QStringLiteral("cannot write %1").arg(file);
        QByteArray output;
        if (!run(QStringLiteral("wine"), {QStringLiteral("reg"), QStringLiteral("import"), file}, &output))
            return QStringLiteral("the registry key for the ports could not be set: %1")
                .arg(QString::fromLocal8Bit(output));
        stopServer();
        return {};
    }

    // Sets the display scaling, as Windows' Settings > Display does, in dots
    // per inch (96 is 100 %); it takes effect for programs started later.
    QString setDpi(int dpi)
    {
        QByteArray output;
        if (!run(QStringLiteral("wine"),
                 {QStringLiteral("reg"), QStringLiteral("add"), QStringLiteral("HKCU\\Control Panel\\Desktop"),
                  QStringLiteral("/v"), QStringLiteral("LogPixels"), QStringLiteral("/t"), QStringLiteral("REG_DWORD"),
                  QStringLiteral("/d"), QString::number(dpi), QStringLiteral("/f")},
                 &output))
            return QStringLiteral("the display scaling could not be set: %1").arg(QString::fromLocal8Bit(output));
        stopServer();
        return {};
    }

    void stopServer()
    {
        if (environment_.isEmpty())
            return;
        QProcess server;
        server.setProcessEnvironment(environment_);
        server.start(QStringLiteral("wineserver"), {QStringLiteral("-k")});
        server.waitForFinished(30000);
        QProcess wait;
        wait.setProcessEnvironment(environment_);
        wait.start(QStringLiteral("wineserver"), {QStringLiteral("-w")});
        wait.waitForFinished(30000);
    }

private:
    bool run(const QString &program, const QStringList &arguments, QByteArray *output)
    {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(kTimeoutMs)) {
            process.kill();
            process.waitForFinished(5000);
            *output = "timed out";
            return false;
        }
        *output = process.readAll();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir root_;
    QProcessEnvironment environment_;
};

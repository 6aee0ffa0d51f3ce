// Prints the serial ports Qt Serial Port finds, one a line, with tabs between
// name, device, description, manufacturer, serial number, "vid:pid" (empty
// without ids) and the /dev/serial/by-id/ names that lead to the device. With
// --write, it then opens each port through its device and through each of
// those names, and writes that path and a line break through it.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTextStream>

#include <cstdio>

namespace {

QStringList byIdNames(const QString &device)
{
    QStringList names;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo &link : byId.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
        if (link.canonicalFilePath() == device)
            names << link.absoluteFilePath();
    }
    return names;
}

QString ids(const QSerialPortInfo &port)
{
    if (!port.hasVendorIdentifier() || !port.hasProductIdentifier())
        return {};
    return QStringLiteral("%1:%2")
        .arg(port.vendorIdentifier(), 4, 16, QLatin1Char('0'))
        .arg(port.productIdentifier(), 4, 16, QLatin1Char('0'));
}

bool writePath(const QString &path)
{
    QSerialPort port(path);
    if (!port.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(port.errorString()));
        return false;
    }
    const QByteArray line = path.toLocal8Bit() + '\n';
    if (port.write(line) != line.size() || !port.waitForBytesWritten(5000)) {
        std::fprintf(stderr, "cannot write to %s: %s\n", qPrintable(path), qPrintable(port.errorString()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const bool write = application.arguments().contains(QStringLiteral("--write"));

    QTextStream out(stdout);
    QStringList paths;
    for (const QSerialPortInfo &port : QSerialPortInfo::availablePorts()) {
        const QStringList names = byIdNames(port.systemLocation());
        out << QStringList{port.portName(),
                           port.systemLocation(),
                           port.description(),
                           port.manufacturer(),
                           port.serialNumber(),
                           ids(port),
                           names.join(QLatin1Char(' '))}
                   .join(QLatin1Char('\t'))
            << '\n';
        paths << port.systemLocation() << names;
    }
    out.flush();

    if (write) {
        for (const QString &path : paths) {
            if (!writePath(path))
                return 1;
        }
    }
    return 0;
}

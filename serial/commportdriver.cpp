#include "serial/commportdriver.h"

#include "serial/portinfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>
#include <QTimer>

#include <array>
#include <functional>
#include <utility>

// Never opens a window: a modal box in the poll's call stack would stop the poll.

class TCommPortDriver::Private {
public:
    QString portName;
    QSerialPort port;
    QTimer poll;
    QElapsedTimer sinceLastWrite;
    PortState state = PortState::Closed;
    // Said when asked, so that it is in the language in effect then.
    Words stateWords{QT_TRANSLATE_NOOP("TCommPortDriver", "closed"), {}};
    bool losing = false;
    bool delivering = false;
    bool connectDue = false;
    std::array<std::uint8_t, kMaxChunk> chunk{};
};

namespace {

TCommPortDriver::Words openFailureWords(QSerialPort::SerialPortError error, const QString &detail)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError: return {QT_TRANSLATE_NOOP("TCommPortDriver", "no such device"), {}};
    case QSerialPort::PermissionError:
        // Linux reports a port held by another program with the same code.
        return {QT_TRANSLATE_NOOP("TCommPortDriver", "no permission, or the port is in use by another program"), {}};
    case QSerialPort::OpenError: return {QT_TRANSLATE_NOOP("TCommPortDriver", "already open"), {}};
    case QSerialPort::UnsupportedOperationError:
        return {QT_TRANSLATE_NOOP("TCommPortDriver", "not a serial port, or its settings cannot be applied"), {}};
    case QSerialPort::ResourceError: return {QT_TRANSLATE_NOOP("TCommPortDriver", "the device is not available"), {}};
    default: return {QT_TRANSLATE_NOOP("TCommPortDriver", "could not be opened (%1)"), {detail}};
    }
}

}  // namespace

TCommPortDriver::TCommPortDriver(QObject *parent) : QObject(parent), d(new Private)
{
    d->poll.setTimerType(Qt::PreciseTimer);
    d->poll.setInterval(kPollIntervalMs);

    QObject::connect(&d->poll, &QTimer::timeout, this, [this] {
        if (d->delivering || d->losing)
            return;  // inside a nested event loop of the handler, or about to close
        if (d->port.isOpen() && d->port.bytesToWrite() > 0 && d->sinceLastWrite.elapsed() >= kSendGiveUpMs)
            d->port.clear(QSerialPort::Output);

        // Reading even when nothing is buffered lets Qt resume reading from the
        // device after its 2048-byte buffer had filled up, and on Windows
        // starts the next read from the device.
        const qint64 count = d->port.isOpen() ? d->port.read(reinterpret_cast<char *>(d->chunk.data()), kMaxChunk) : 0;
        if (count > 0 && OnReceiveData) {
            d->delivering = true;
            OnReceiveData(std::span(d->chunk).first(static_cast<std::size_t>(count)));
            d->delivering = false;
        }
    });

    QObject::connect(&d->port, &QSerialPort::bytesWritten, this, [this] { d->sinceLastWrite.restart(); });

    QObject::connect(&d->port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        const bool fatal =
            error == QSerialPort::ReadError || error == QSerialPort::ResourceError || error == QSerialPort::WriteError;
        if (!fatal || d->state != PortState::Open) {
            // A pseudo-terminal refuses DTR and RTS, and line errors mean nothing
            // to the transfer; neither may cost us the port.
            return;
        }
        if (d->losing)
            return;
        d->losing = true;
        // Closing inside Qt's own notification would pull the port out from under
        // it, so close from the event loop; until then, repeated errors are ignored.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!d->losing)
                    return;  // closed by the owner in the meantime
                d->poll.stop();
                d->port.close();
                d->losing = false;
                d->state = PortState::Lost;
                d->stateWords = {
                    QT_TRANSLATE_NOOP("TCommPortDriver", "connection lost (the device was unplugged or closed)"), {}};
                emit stateChanged(d->state, StateText());
            },
            Qt::QueuedConnection);
    });
}

TCommPortDriver::~TCommPortDriver()
{
    d->poll.stop();
    if (d->port.isOpen())
        d->port.close();
    delete d;
}

bool TCommPortDriver::SetPortName(const QString &devicePath)
{
    if (d->port.isOpen() || d->connectDue)
        return false;
    d->portName = devicePath;
    return true;
}

QString TCommPortDriver::PortName() const
{
    return d->portName;
}

bool TCommPortDriver::Connect()
{
    d->connectDue = false;
    if (d->port.isOpen() && !d->losing)
        return true;
    if (d->losing) {
        // Lost but not closed yet: finish closing, then open again.
        d->poll.stop();
        d->port.close();
        d->losing = false;
    }

    const serial::DeviceToOpen device = serial::deviceToOpen(d->portName);
    d->port.setPortName(device.path);
    d->port.setBaudRate(kBaudRate);
    d->port.setDataBits(QSerialPort::Data8);
    d->port.setParity(QSerialPort::NoParity);
    d->port.setStopBits(QSerialPort::OneStop);
    d->port.setFlowControl(QSerialPort::NoFlowControl);
#ifndef Q_OS_WIN
    // Input beyond one chunk stays queued in the system until the next poll.
    d->port.setReadBufferSize(kMaxChunk);
#else
    // Not on Windows: there a read called from our poll starts the next
    // overlapped read only while the buffer has room, and it counts the room
    // the read has just reserved as taken, so with a 2048-byte limit no read
    // starts from the poll at all. Reads then depend on the port's
    // received-character event alone, which Wine never delivers to Qt's
    // completion port. Without the limit, input beyond one chunk waits in
    // Qt's buffer instead; the poll still hands over at most one chunk, and
    // drains 40 KB a second against the line's 960.
#endif

    // QSerialPort opens exclusively: a lock file and TIOCEXCL on Unix, no
    // sharing on Windows.
    if (device.problem || !d->port.open(QIODevice::ReadWrite)) {
        Words says =
            device.problem ? Words{device.problem, {}} : openFailureWords(d->port.error(), d->port.errorString());
        d->port.clearError();
        if (d->state != PortState::OpenFailed || !(d->stateWords == says)) {
            d->state = PortState::OpenFailed;
            d->stateWords = std::move(says);
            emit stateChanged(d->state, StateText());
        }
        return false;
    }

    // Some systems keep the modem lines as the last program left them, so raise both here.
    d->port.setDataTerminalReady(true);
    d->port.setRequestToSend(true);
    d->port.clear(QSerialPort::AllDirections);
    d->port.clearError();

    d->losing = false;
    d->sinceLastWrite.start();
    d->poll.start();
    d->state = PortState::Open;
    d->stateWords = {QT_TRANSLATE_NOOP("TCommPortDriver", "open at %1 baud"), {QString::number(kBaudRate)}};
    emit stateChanged(d->state, StateText());
    return true;
}

void TCommPortDriver::ConnectLater()
{
    if (!Connected())
        d->connectDue = true;
}

bool TCommPortDriver::ConnectDue() const
{
    return d->connectDue;
}

void TCommPortDriver::ConnectIfDue()
{
    if (d->connectDue)
        Connect();
}

void TCommPortDriver::Disconnect()
{
    d->connectDue = false;
    d->poll.stop();
    if (d->port.isOpen()) {
        // What the line can take at once still goes out; flush() never waits.
        if (!d->losing)
            d->port.flush();
        d->port.close();
    }
    d->losing = false;
    if (d->state == PortState::Open) {
        d->state = PortState::Closed;
        d->stateWords = {QT_TRANSLATE_NOOP("TCommPortDriver", "closed"), {}};
        emit stateChanged(d->state, StateText());
    }
}

bool TCommPortDriver::Connected() const
{
    return d->port.isOpen() && !d->losing;
}

void TCommPortDriver::SetDTR(bool on)
{
    if (d->port.isOpen())
        d->port.setDataTerminalReady(on);
}

void TCommPortDriver::send(const std::uint8_t *data, std::size_t size)
{
    if (!Connected() || size == 0)
        return;
    // The 500 ms without progress count from the first byte handed over.
    if (d->port.bytesToWrite() == 0)
        d->sinceLastWrite.restart();
    d->port.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
}

TCommPortDriver::PortState TCommPortDriver::State() const
{
    return d->state;
}

QString TCommPortDriver::StateText() const
{
    return say(d->stateWords.source, d->stateWords.arguments);
}

TCommPortDriver::Words TCommPortDriver::StateWords() const
{
    return d->stateWords;
}

QString TCommPortDriver::say(const char *source, const QStringList &arguments)
{
    QString text = QCoreApplication::translate("TCommPortDriver", source);
    for (const QString &argument : arguments)
        text = text.arg(argument);
    return text;
}

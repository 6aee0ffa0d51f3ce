#pragma once

// The serial-port component the main window holds as CPD: opens one device at
// 9600 8N1, polls for input every 50 ms and hands what waited to its receiver
// in one call, writes without ever blocking the window, and reports its state in
// words a technician understands.

#include "engine/transfer.h"

#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

class TCommPortDriver : public QObject, public engine::SerialLink {
    Q_OBJECT
public:
    enum class PortState { Closed, Open, OpenFailed, Lost };
    Q_ENUM(PortState)

    // The bytes read at one poll.
    using TReceiveDataEvent = std::function<void(std::span<const std::uint8_t> Data)>;

    static constexpr int kPollIntervalMs = 50;
    static constexpr int kMaxChunk = 2048;
    static constexpr int kSendGiveUpMs = 500;
    static constexpr int kBaudRate = 9600;

    explicit TCommPortDriver(QObject *parent = nullptr);
    ~TCommPortDriver() override;

    // The device path to open (on Windows "\\.\COMn"). Taken only while the
    // port is closed and not due to open; returns whether it was taken.
    bool SetPortName(const QString &devicePath);
    QString PortName() const;

    // Opens exclusively: 9600 baud, 8 data bits, no parity, 1 stop bit, no flow
    // control, RTS on, DTR raised, both queues emptied; then starts the poll.
    bool Connect();
    // Asks for the port to be opened later, when the owner calls
    // ConnectIfDue(); Connect() or Disconnect() before then cancels the
    // request. Until then the port stays closed and keeps its name.
    void ConnectLater();
    bool ConnectDue() const;
    // Opens the port as Connect() does if ConnectLater() asked for it and
    // nothing has cancelled that since.
    void ConnectIfDue();
    // Stops the poll and closes the device.
    void Disconnect();
    bool Connected() const;
    void SetDTR(bool on);

    // Writes without blocking; whatever is still unwritten when no byte has
    // gone out for 500 ms is dropped. Writes nothing while closed.
    void send(const std::uint8_t *data, std::size_t size) override;

    PortState State() const;
    // The current state in plain words, for example "open at 9600 baud" or
    // "no permission, or the port is in use by another program", in the
    // language in effect when asked.
    QString StateText() const;

    // The same words before translation: the source text, in the context
    // "TCommPortDriver", and what fills its %1, %2 in turn; for a record of
    // the state that is said again in another language.
    struct Words {
        const char *source = "";
        QStringList arguments;
        friend bool operator==(const Words &one, const Words &other)
        {
            return QByteArrayView(one.source) == QByteArrayView(other.source) && one.arguments == other.arguments;
        }
    };
    Words StateWords() const;
    // Words of the component's, said in the language in effect.
    static QString say(const char *source, const QStringList &arguments);

    // The receiver of the bytes, called from the poll; it must not open a
    // modal box, which would stop the poll.
    TReceiveDataEvent OnReceiveData;

signals:
    // Once per change of state: opened, could not be opened, lost, closed.
    void stateChanged(TCommPortDriver::PortState state, const QString &text);

private:
    class Private;
    Private *d;
};

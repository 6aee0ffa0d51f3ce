#include "engine/transfer.h"

#include <QtTest>

#include <climits>
#include <functional>

using namespace engine;

Q_DECLARE_METATYPE(std::function<void(engine::Configuration &)>)

namespace {

class RecordingLink : public SerialLink {
public:
    void send(const std::uint8_t *data, std::size_t size) override
    {
        frames.append(QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    }
    // Slot numbers of the frames sent, read back from their address byte.
    QList<int> slotNumbers() const
    {
        QList<int> numbers;
        for (const QByteArray &frame : frames)
            numbers.append(static_cast<std::uint8_t>(frame.at(2)) / 4);
        return numbers;
    }
    QList<QByteArray> frames;
};

const QByteArray kAck = QByteArray::fromHex("FA1100000000" "0011");

QByteArray acks(int count)
{
    return kAck.repeated(count);
}

// The image that frames carry, slot after slot.
QByteArray sentImage(const QList<QByteArray> &frames)
{
    QByteArray image;
    for (const QByteArray &frame : frames)
        image += frame.mid(3, 4);
    return image;
}

QByteArray bytesOf(const DeviceImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()), static_cast<qsizetype>(image.size()));
}

using Change = std::function<void(Configuration &)>;

struct Fixture {
    Configuration config;
    RecordingLink link;
    UploadTransfer transfer{config, link};
    QList<int> progress;
    int completions = 0;

    Fixture()
    {
        transfer.onProgress = [this](int slot) { progress.append(slot); };
        transfer.onComplete = [this] { ++completions; };
    }
    void receive(const QByteArray &chunk)
    {
        transfer.CPDReceiveData(reinterpret_cast<const std::uint8_t *>(chunk.constData()),
                                static_cast<int>(chunk.size()));
    }
};

}  // namespace

class TestTransfer : public QObject {
    Q_OBJECT
private slots:
    void receive_data();
    void receive();
    void chunkCountNearIntMaxDropped_data();
    void chunkCountNearIntMaxDropped();
    void wholeUpload();
    void startDuringUploadRestarts();
    void changesAfterStartWaitForTheNextStart_data();
    void changesAfterStartWaitForTheNextStart();
};

void TestTransfer::receive_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<int>>("sentSlots");
    QTest::addColumn<int>("rxCount");

    const QByteArray bad = QByteArray::fromHex("FA1100000000" "0012");
    QTest::newRow("ack split 5 + 3") << true << QList<QByteArray>{kAck.left(5), kAck.mid(5)} << QList<int>{0, 1} << 0;
    QTest::newRow("ack split 7 + 1 + 8")
        << true << QList<QByteArray>{kAck.left(7), kAck.mid(7), kAck} << QList<int>{0, 1, 2} << 0;
    QTest::newRow("noise before ack") << true << QList<QByteArray>{QByteArray::fromHex("00FAFA11") + kAck}
                                      << QList<int>{0, 1} << 0;
    QTest::newRow("two acks in one chunk") << true << QList<QByteArray>{acks(2)} << QList<int>{0, 1, 2} << 0;
    QTest::newRow("damaged ack costs its bytes") << true << QList<QByteArray>{bad + kAck} << QList<int>{0, 1} << 0;
    QTest::newRow("echoed upload frame is not an ack")
        << true << QList<QByteArray>{QByteArray::fromHex("FA10002E8F5F7C92")} << QList<int>{0} << 7;
    QTest::newRow("ack while idle is consumed") << false << QList<QByteArray>{kAck} << QList<int>{} << 0;
    QTest::newRow("partial frame waits") << true << QList<QByteArray>{kAck.left(6)} << QList<int>{0} << 6;
    QTest::newRow("99-byte chunk taken")
        << true << QList<QByteArray>{acks(12) + kAck.left(3)} << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}
        << 3;
    QTest::newRow("100-byte chunk dropped") << true << QList<QByteArray>{acks(12) + kAck.left(4)} << QList<int>{0}
                                            << 0;
    QTest::newRow("chunk larger than free space dropped")
        << true << QList<QByteArray>{kAck.left(5), QByteArray(95, '\0'), kAck.mid(5)} << QList<int>{0, 1} << 0;
}

void TestTransfer::receive()
{
    QFETCH(bool, started);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<int>, sentSlots);
    QFETCH(int, rxCount);

    Fixture fixture;
    if (started)
        fixture.transfer.Start();
    for (const QByteArray &chunk : chunks)
        fixture.receive(chunk);
    QCOMPARE(fixture.link.slotNumbers(), sentSlots);
    QCOMPARE(fixture.progress, sentSlots);
    QCOMPARE(fixture.transfer.UploadState(), sentSlots.isEmpty() ? UploadTransfer::kIdle : sentSlots.last());
    QCOMPARE(fixture.transfer.RxCount(), rxCount);
    QCOMPARE(fixture.completions, 0);
}

void TestTransfer::chunkCountNearIntMaxDropped_data()
{
    QTest::addColumn<int>("size");

    QTest::newRow("INT_MAX - 99") << INT_MAX - 99;
    QTest::newRow("INT_MAX - 7") << INT_MAX - 7;
    QTest::newRow("INT_MAX") << INT_MAX;
}

// The count of a chunk that can never fit, with bytes already held, must not
// wrap the sum with what is held into something small: the chunk is dropped
// unread. Only one byte is behind the pointer, so a read would run off it.
void TestTransfer::chunkCountNearIntMaxDropped()
{
    QFETCH(int, size);

    Fixture fixture;
    fixture.transfer.Start();
    fixture.receive(kAck.left(7));
    const std::uint8_t oneByte = 0xFA;
    fixture.transfer.CPDReceiveData(&oneByte, size);
    QCOMPARE(fixture.transfer.RxCount(), 7);
    fixture.receive(kAck.mid(7));
    QCOMPARE(fixture.link.slotNumbers(), (QList<int>{0, 1}));
    QCOMPARE(fixture.transfer.RxCount(), 0);
}

void TestTransfer::wholeUpload()
{
    Fixture fixture;
    fixture.config.satNames[2] = "HOT BIRD";
    fixture.config.lnbs[3] = LnbSetting{"MDU3", 12930, 54321, 9830};
    QCOMPARE(fixture.transfer.UploadState(), UploadTransfer::kIdle);

    fixture.transfer.Start();
    for (int slot = 0; slot < kSlotCount; ++slot)
        fixture.receive(kAck);

    QList<int> everySlot;
    for (int slot = 0; slot < kSlotCount; ++slot)
        everySlot.append(slot);
    QCOMPARE(fixture.progress, everySlot);
    QCOMPARE(fixture.completions, 1);
    QCOMPARE(fixture.transfer.UploadState(), UploadTransfer::kIdle);

    // The frames on the wire carry exactly the image of the configuration.
    const DeviceImage image = buildDeviceImage(fixture.config);
    QCOMPARE(fixture.link.frames.size(), kSlotCount);
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const QByteArray &frame = fixture.link.frames.at(slot);
        QVERIFY(isUploadFrame(reinterpret_cast<const std::uint8_t *>(frame.constData())));
        QCOMPARE(frame.mid(3, 4), QByteArray(reinterpret_cast<const char *>(image.data()) + slot * 4, 4));
    }

    // Late acknowledgements after completion change nothing.
    fixture.receive(acks(3));
    QCOMPARE(fixture.completions, 1);
    QCOMPARE(fixture.link.frames.size(), kSlotCount);
    QCOMPARE(fixture.transfer.RxCount(), 0);
}

void TestTransfer::startDuringUploadRestarts()
{
    Fixture fixture;
    fixture.transfer.Start();
    fixture.receive(acks(5));
    QCOMPARE(fixture.transfer.UploadState(), 5);

    fixture.transfer.Start();
    QCOMPARE(fixture.transfer.UploadState(), 0);
    QCOMPARE(fixture.link.slotNumbers().last(), 0);
    // The acknowledgement still due for slot 5 advances the new run.
    fixture.receive(kAck);
    QCOMPARE(fixture.transfer.UploadState(), 1);
    QCOMPARE(fixture.link.slotNumbers(), (QList<int>{0, 1, 2, 3, 4, 5, 0, 1}));
}

void TestTransfer::changesAfterStartWaitForTheNextStart_data()
{
    QTest::addColumn<Change>("change");

    QTest::newRow("transponder of a slot not yet sent")
        << Change([](Configuration &c) { c.tpTable[4][2].Polarisation = "H"; });
    QTest::newRow("satellite name") << Change([](Configuration &c) { c.satNames[1] = "CHANGED"; });
    QTest::newRow("LNB") << Change([](Configuration &c) { c.lnbs[3] = LnbSetting{"MDU3", 12930, 54321, 9830}; });
    QTest::newRow("satellite 8 filled") << Change([](Configuration &c) {
        c.satNames[8] = "HOT BIRD";
        for (int t = 1; t <= kTransponderCount; ++t)
            c.tpTable[8][t] = Transponder{10700 + t, "H", 27500};
    });
}

// An upload sends the configuration as it was at Start, every slot of it;
// a change made meanwhile goes out with the next Start.
void TestTransfer::changesAfterStartWaitForTheNextStart()
{
    QFETCH(Change, change);

    Fixture fixture;
    const Configuration atFirstStart = fixture.config;
    fixture.transfer.Start();
    fixture.receive(acks(3));
    change(fixture.config);
    QVERIFY(!(fixture.config == atFirstStart));
    QVERIFY(fixture.transfer.sentConfiguration() == atFirstStart);
    for (int slot = 3; slot < kSlotCount; ++slot)
        fixture.receive(kAck);
    QCOMPARE(fixture.completions, 1);

    fixture.transfer.Start();
    QVERIFY(fixture.transfer.sentConfiguration() == fixture.config);
    for (int slot = 0; slot < kSlotCount; ++slot)
        fixture.receive(kAck);
    QCOMPARE(fixture.completions, 2);

    QCOMPARE(fixture.link.frames.size(), 2 * kSlotCount);
    const QByteArray first = sentImage(fixture.link.frames.mid(0, kSlotCount));
    const QByteArray second = sentImage(fixture.link.frames.mid(kSlotCount));
    QCOMPARE(first.toHex(' '), bytesOf(buildDeviceImage(atFirstStart)).toHex(' '));
    QCOMPARE(second.toHex(' '), bytesOf(buildDeviceImage(fixture.config)).toHex(' '));
}

QTEST_APPLESS_MAIN(TestTransfer)
#include "tst_transfer.moc"

// Every text the program shows has a finished translation in each .ts file,
// the sources as they are now included: lupdate brings a copy of the file up
// to date first, so a text added without its translation fails here. Each
// translation keeps its source's placeholders and, where the source has one,
// an access key.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// One message with the context it stands under. A .ts file names a context once for a whole group
// of messages, so readMessages() copies that name into each of them.
struct Message {
    QString context;
    QString source;
    QStringList translations;  // one, or each numerus form
    bool finished = true;
};

// The messages of a .ts file, those lupdate marked vanished or obsolete left out.
QList<Message> readMessages(const QString &path)
{
    QList<Message> messages;
    QFile file(path);
    // A file that cannot be opened gives an empty list, which the test reports through its own
    // check for no messages.
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    Message message;
    bool dropped = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        if (name == u"name") {
            context = xml.readElementText();
        } else if (name == u"message") {
            // Starting from a fresh Message keeps the translations of the previous one out; only
            // the context carries over, until the next name element.
            message = Message{context, {}, {}, true};
        } else if (name == u"source") {
            message.source = xml.readElementText();
        } else if (name == u"translation") {
            const QStringView type = xml.attributes().value(QLatin1String("type"));
            dropped = type == u"vanished" || type == u"obsolete";
            // A finished translation has no type attribute, so "unfinished" or another value
            // counts as not finished.
            message.finished = type.isEmpty();
            // Either plain text or numerus forms.
            QString text;
            // Runs to the closing tag, past the numerusform elements inside. A parse error also
            // makes atEnd() true, so broken XML cannot keep the loop going.
            while (!(xml.isEndElement() && xml.name() == u"translation") && !xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == u"numerusform")
                    message.translations << xml.readElementText();
            }
            // With numerus forms, text holds just the white space between them and is ignored.
            // Without them it is added even when empty, so that the test finds an empty
            // translation to complain about.
            if (message.translations.isEmpty())
                message.translations << text;
            if (!dropped)
                messages << message;
        }
    }
    return messages;
}

// A set, so order and repetition do not matter: "%1 of %2" matches "%2: %1", while a translation
// that drops %2 does not match.
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|n)"));
    QSet<QString> found;
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(text))
        found << match.captured(0);
    return found;
}

// "&&" is an ampersand shown, not an access key.
bool hasAccessKey(const QString &text)
{
    static const QRegularExpression key(QStringLiteral("&[^&\\s]"));
    QString shown = text;
    // Pairs go first, or the second half of "&&Co" would pass for an access key. "Save && &Quit"
    // still has one, at Q; "A & B" has none, as a space follows.
    shown.remove(QStringLiteral("&&"));
    return key.match(shown).hasMatch();
}

}  // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void everyTextIsTranslated_data();
    void everyTextIsTranslated();
};

void TestTranslations::everyTextIsTranslated_data()
{
    QTest::addColumn<QString>("tsFile");
    // One row per path in the list, which is separated by bars; the row is named after the file,
    // so a failure tells which language it concerns.
    for (const QString &file : QString::fromUtf8(VELMORA_TS_FILES).split(u'|', Qt::SkipEmptyParts))
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

void TestTranslations::everyTextIsTranslated()
{
    QFETCH(QString, tsFile);
    const QString lupdate = QString::fromUtf8(VELMORA_LUPDATE);
    if (lupdate.isEmpty() || !QFileInfo(lupdate).isExecutable())
        QFAIL("Qt's lupdate was not found (qt6-l10n-tools on Debian), so texts missing from the .ts files "
              "cannot be found");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QFileInfo(tsFile).fileName());
    // lupdate rewrites the file it is given, so it gets a copy and the source tree stays as it
    // was.
    QVERIFY(QFile::copy(tsFile, copy));
    // The copy takes over the permissions of its source, which may be read-only, and lupdate has
    // to write to it.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    QStringList arguments{QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                          QStringLiteral("none"), QStringLiteral("-I"), QString::fromUtf8(VELMORA_SOURCE_DIR)};
    arguments << QString::fromUtf8(VELMORA_TRANSLATED_DIRS).split(u'|', Qt::SkipEmptyParts);
    arguments << QStringLiteral("-ts") << copy;
    QProcess process;
    process.start(lupdate, arguments);
    // Also false when the process could not be started; the limit is two minutes.
    QVERIFY2(process.waitForFinished(120000), "lupdate did not finish");
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAllStandardError().constData());

    const QList<Message> messages = readMessages(copy);
    // Without this an empty list would skip the loop below and the test would pass with nothing
    // checked.
    QVERIFY2(!messages.isEmpty(), "lupdate found no texts");
    for (const Message &message : messages) {
        const QByteArray where = (message.context + QStringLiteral(": \"") + message.source + u'"').toUtf8();
        QVERIFY2(message.finished, "not translated, or the translation is unfinished: " + where);
        for (const QString &translation : message.translations) {
            QVERIFY2(!translation.trimmed().isEmpty(), "empty translation: " + where);
            // Applies to each numerus form by itself, so a singular form that spells out "one
            // file" without the source's %n fails.
            QVERIFY2(placeholders(translation) == placeholders(message.source),
                     "the placeholders differ: " + where + " -> " + translation.toUtf8());
            if (hasAccessKey(message.source))
                QVERIFY2(hasAccessKey(translation),
                         "the access key is missing: " + where + " -> " + translation.toUtf8());
        }
    }
}

QTEST_GUILESS_MAIN(TestTranslations)
#include "tst_translations.moc"

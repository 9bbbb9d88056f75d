// SPDX-License-Identifier: MIT
// Links reach the desktop's opener as one argument each, never through a shell.
#include "ComponentRegistry.h"
#include "ComponentLibrary.h"
#include "VersionControl.h"
#include "DllSelfRegister.h"
#include "FaultSupport.h"

#include <QDesktopServices>
#include <QUrl>
#include <QtTest>

#include <memory>
#include <QtTest>

namespace {
// A stand-in for xdg-open, first on PATH: records its arguments, one per record, NUL-ended.
class FakeOpener
{
public:
    FakeOpener()
    {
        m_script = m_dir.path() + QStringLiteral("/xdg-open");
        QFile script(m_script);
        if (!script.open(QIODevice::WriteOnly))
            qFatal("cannot write the fake opener");
        // The script writes the argument count on a line, then each argument followed by a NUL,
        // which no argument can contain. It builds the record under a temporary name and renames
        // it at the end, so a reader that finds "calls" finds it complete. The single argument "x"
        // gives "1", a newline, "x" and a NUL.
        script.write("#!/bin/sh\n"
                     "out=\"$(dirname \"$0\")/calls\"\n"
                     "printf '%s\\n' \"$#\" >> \"$out.tmp\"\n"
                     "for a in \"$@\"; do printf '%s\\0' \"$a\" >> \"$out.tmp\"; done\n"
                     "mv \"$out.tmp\" \"$out\"\n");
        script.close();
        // Without the execute permission the search along PATH would pass over the script and
        // could find the desktop's real opener.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_oldPath = qgetenv("PATH");
        // The old PATH stays behind the new folder because the script itself needs dirname and mv
        // from it.
        qputenv("PATH", QFile::encodeName(m_dir.path()) + ':' + m_oldPath);
        // Nothing may steer the desktop services away from xdg-open.
        for (const char *name : {"BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            qunsetenv(name);
    }
    ~FakeOpener() { qputenv("PATH", m_oldPath); }

    // The arguments of the one call made since the last take; fails when there was none.
    QStringList takeCall()
    {
        const QString calls = m_dir.path() + QStringLiteral("/calls");
        // The opener runs as a separate process and may still be at work when the request to open
        // returns, so the record is waited for, up to 10 seconds. The marker texts returned here
        // and below match no expected link, so the caller's comparison fails.
        if (!QTest::qWaitFor([&] { return QFile::exists(calls); }, 10000))
            return {QStringLiteral("<no call>")};
        QByteArray bytes = Faults::fileBytes(calls);
        // Removed once read, so that the next take waits for a new call and does not read this one
        // again.
        QFile::remove(calls);
        const qsizetype newline = bytes.indexOf('\n');
        const int count = bytes.left(newline).toInt();
        QStringList args = QString::fromUtf8(bytes.mid(newline + 1)).split(QChar(0));
        // Each argument ends with a NUL, so splitting leaves an empty piece at the end: "x" and a
        // NUL give "x" and "". Dropping it leaves the arguments, whose number must match the count
        // the script wrote; empty arguments are kept.
        args.removeLast();
        if (args.size() != count)
            return {QStringLiteral("<garbled record>")};
        return args;
    }
    QString markerFolder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_script;
    QByteArray m_oldPath;
};
}

class TestLinkArguments : public QObject
{
    Q_OBJECT

private slots:
    // The desktop services remember where they found the opener, so one serves the whole run.
    void initTestCase() { m_opener = std::make_unique<FakeOpener>(); }
    // Destroying the opener puts the old PATH back and removes its temporary folder.
    void cleanupTestCase() { m_opener.reset(); }
    void metacharactersReachTheOpenerAsOneArgument_data();
    void metacharactersReachTheOpenerAsOneArgument();
    void aboutWindowLinksOpenTheirDocuments();

private:
    std::unique_ptr<FakeOpener> m_opener;
};

void TestLinkArguments::metacharactersReachTheOpenerAsOneArgument_data()
{
    QTest::addColumn<QString>("document");
    // The rows carry characters that a shell would act on, as they stand where a URL allows them
    // and percent-encoded where it does not. Each text must already be in its encoded form,
    // because the test expects it back unchanged.
    QTest::newRow("semicolon") << QStringLiteral("https://velmora.example/a;touch%20MARK");
    QTest::newRow("command substitution") << QStringLiteral("https://velmora.example/$(touch%20MARK)");
    QTest::newRow("backquotes") << QStringLiteral("https://velmora.example/%60touch%20MARK%60");
    QTest::newRow("spaces and quotes") << QStringLiteral("https://velmora.example/a%20b%22c%22'd'?q=%22x%20y%22");
    QTest::newRow("ampersand and pipe") << QStringLiteral("https://velmora.example/?a=1&touch%20MARK%7Csh");
    QTest::newRow("mail") << QStringLiteral("mailto:a$(touch%20MARK)@velmora.example?subject=%60x%60;y");
}

void TestLinkArguments::metacharactersReachTheOpenerAsOneArgument()
{
    // Opened the way the about window opens its links.
    QFETCH(QString, document);
    FakeOpener &opener = *m_opener;
    // Strict mode rejects a malformed address where the default would quietly repair it, so a
    // mistake in a row shows up here.
    const QUrl url(document, QUrl::StrictMode);
    QVERIFY2(url.isValid(), qPrintable(url.errorString()));
    QVERIFY(QDesktopServices::openUrl(url));
    // The list has one element, so an address split at a space, semicolon or ampersand fails by
    // its count. The next check ties the encoded form to the row's text, so that both together
    // prove the text arrived unaltered.
    QCOMPARE(opener.takeCall(), QStringList{QString::fromUtf8(url.toEncoded())});
    QCOMPARE(QString::fromUtf8(url.toEncoded()), document);
    // Had a shell seen the text, it would have made the marker somewhere.
    QVERIFY(!QFile::exists(QStringLiteral("MARK")));
    QVERIFY(!QFile::exists(opener.markerFolder() + QStringLiteral("/MARK")));
}

void TestLinkArguments::aboutWindowLinksOpenTheirDocuments()
{
    TempHome home;
    ComponentRegistry::setMachineFile(home.path() + QStringLiteral("/machine/components.json"));
    QCOMPARE(DLLSelfRegister(QFile::encodeName(QStringLiteral(VLVER_FILE))), SelfRegisterStatus::Ok);
    FakeOpener &opener = *m_opener;
    const std::unique_ptr<Component::Control> control = ComponentLibrary::createControl(VersionControl::ClassId);
    Component::Control &site = *control;
    // With 0 as the last argument the call returns while the window is still open, which lets the
    // code below find it and click its links.
    QVariantList args{QStringLiteral("Zandor"), QStringLiteral("1.01"), QVariant::fromValue<qint16>(0)};
    site.invoke(0x60030000, args);

    QWidget *about = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("Form1") && w->isVisible())
            about = w;
    }
    QVERIFY(about);
    for (const char *name : {"Label5", "Label6"}) {
        auto *link = about->findChild<QLabel *>(QString::fromLatin1(name));
        QVERIFY(link);
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, 2));
        const QStringList call = opener.takeCall();
        QCOMPARE(call.size(), 1);
        const QString shown = link->text();
        // Label5 shows the address itself, while Label6 shows a caption, a colon and a space
        // before the mail address. Skipping two characters from the colon leaves the address: in
        // "Mail: a@b" the colon is at 4, so the text from 6 on is "a@b".
        if (qstrcmp(name, "Label5") == 0)
            QCOMPARE(call.first(), QUrl(shown).toString(QUrl::FullyEncoded));
        else
            QCOMPARE(call.first(), QStringLiteral("mailto:") + shown.mid(shown.indexOf(QLatin1String(": ")) + 2));
    }
    about->close();
}

QTEST_MAIN(TestLinkArguments)
#include "test_LinkArguments.moc"

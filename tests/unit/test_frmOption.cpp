// SPDX-License-Identifier: MIT
// The options window shows the stored choice and stores only on OK.
#include "SettingsStore.h"
#include "TestSupport.h"
#include "frmOption.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// Drives the options form through its own widgets and reads the outcome back through
// SettingsStore, so what the window shows and what it stores are checked separately. Each test
// makes a TempHome before it builds the form. The _data functions supply the rows for the test of
// the same name, which runs once per row. The tests that depend on a stored choice write the store
// first and then call Form_Load themselves; the others check the form as constructed.
class TestFrmOption : public QObject
{
    Q_OBJECT

private slots:
    void fixedToolWindowWithoutDefaultButton();
    void loadShowsTheStoredChoice_data();
    void loadShowsTheStoredChoice();
    void onlyOkStores_data();
    void onlyOkStores();
    void frameCaptionSitsOnItsTopLine();
};

void TestFrmOption::fixedToolWindowWithoutDefaultButton()
{
    TempHome home;
    frmOption form;
    // Qt::Tool shares bits with Qt::Dialog and Qt::Popup, so the type is masked out and compared
    // whole; a plain bit test would accept those types too.
    QVERIFY((form.windowFlags() & Qt::WindowType_Mask) == Qt::Tool);
    QVERIFY(!(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(form.size(), QSize(231, 163));
    // Held at its design size: no desktop may maximize it.
    QCOMPARE(form.minimumSize(), form.size());
    QCOMPARE(form.maximumSize(), form.size());
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter could then
    // press it while an option has the focus. Both properties must therefore be off.
    QVERIFY(!form.Command1->isDefault() && !form.Command1->autoDefault());
    QVERIFY(!form.Command2->isDefault() && !form.Command2->autoDefault());
    QCOMPARE(form.Option1->nextInFocusChain(), form.Option2);
    // Form_Load has not run here, so this is the choice the constructor leaves.
    QVERIFY(form.Option1->isChecked() && !form.Option2->isChecked());
}

void TestFrmOption::loadShowsTheStoredChoice_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<bool>("right");
    QTest::newRow("nothing stored") << QByteArray() << false;
    QTest::newRow("Left") << QByteArray("[Zandor]\nMouseSet=Left\n") << false;
    QTest::newRow("Right") << QByteArray("[Zandor]\nMouseSet=Right\n") << true;
    // The match is case-sensitive: only the exact text Right selects Option2, and RIGHT falls back
    // to Option1 just as a missing value does.
    QTest::newRow("RIGHT") << QByteArray("[Zandor]\nMouseSet=RIGHT\n") << false;
    QTest::newRow("left") << QByteArray("[Zandor]\nMouseSet=left\n") << false;
}

void TestFrmOption::loadShowsTheStoredChoice()
{
    QFETCH(QByteArray, store);
    QFETCH(bool, right);
    TempHome home;
    // With an empty row no file is written, so the form meets a missing store rather than an empty
    // one.
    if (!store.isEmpty())
        home.writeStore(store);
    frmOption form;
    form.Form_Load();
    QCOMPARE(form.Option2->isChecked(), right);
    QCOMPARE(form.Option1->isChecked(), !right);
}

void TestFrmOption::onlyOkStores_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<bool>("chooseRight");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("stored");
    // OK stores even an untouched choice, so the first use leaves Left in the store.
    QTest::newRow("OK unchanged on first use") << QByteArray() << false << "ok" << "Left";
    QTest::newRow("OK with right") << QByteArray() << true << "ok" << "Right";
    QTest::newRow("OK back to left") << QByteArray("[Zandor]\nMouseSet=Right\n") << false << "ok" << "Left";
    QTest::newRow("cancel") << QByteArray("[Zandor]\nMouseSet=Left\n") << true << "cancel" << "Left";
    QTest::newRow("title-bar close") << QByteArray("[Zandor]\nMouseSet=Left\n") << true << "close" << "Left";
    QTest::newRow("cancel with nothing stored") << QByteArray() << true << "cancel" << "";
    QTest::newRow("Escape closes nothing") << QByteArray("[Zandor]\nMouseSet=Left\n") << true << "escape" << "Left";
    QTest::newRow("Enter on the focused option") << QByteArray("[Zandor]\nMouseSet=Left\n") << true << "enter" << "Left";
    QTest::newRow("Enter on the focused OK") << QByteArray("[Zandor]\nMouseSet=Left\n") << true << "enter-ok" << "Right";
    QTest::newRow("Enter on the focused cancel") << QByteArray("[Zandor]\nMouseSet=Left\n") << true << "enter-cancel" << "Left";
}

void TestFrmOption::onlyOkStores()
{
    QFETCH(QByteArray, store);
    QFETCH(bool, chooseRight);
    QFETCH(QString, how);
    QFETCH(QString, stored);
    TempHome home;
    if (!store.isEmpty())
        home.writeStore(store);
    frmOption form;
    form.Form_Load();
    // Shown with show() rather than exec(), which would block here until the window closed and
    // leave no chance to press anything.
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    (chooseRight ? form.Option2 : form.Option1)->click();
    if (how == QLatin1String("ok"))
        form.Command1->click();
    else if (how == QLatin1String("cancel"))
        form.Command2->click();
    else if (how == QLatin1String("close"))
        form.close();
    else if (how.startsWith(QLatin1String("enter-"))) {
        // Enter presses the focused button, as Space does, though neither is the default.
        QPushButton *button = how == QLatin1String("enter-ok") ? form.Command1 : form.Command2;
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
    }
    // The rows "escape" and "enter" match no branch above, since "enter" lacks the hyphen, so the
    // window is still open here.
    if (how == QLatin1String("escape") || how == QLatin1String("enter")) {
        // No button is the default or the cancel button: the keys leave the window open.
        QWidget *focus = (chooseRight ? form.Option2 : form.Option1);
        focus->setFocus();
        QTest::keyClick(focus, how == QLatin1String("escape") ? Qt::Key_Escape : Qt::Key_Return);
        QVERIFY(form.isVisible());
        // Zero is also the value of QDialog::Rejected, so this rules out an accept; the visibility
        // check is what shows that the key did not close the window.
        QCOMPARE(form.result(), 0);
        // Closing stores nothing, so the shared checks below still expect the old value.
        form.close();
    }
    QVERIFY(!form.isVisible());
    QCOMPARE(SettingsStore::GetSetting(QStringLiteral("Velmora"), QStringLiteral("Zandor"), QStringLiteral("MouseSet")),
             stored);
    // An empty result could also come from an empty stored value, so the file itself must be
    // absent.
    if (stored.isEmpty())
        QVERIFY(!QFile::exists(home.storePath()));
}

void TestFrmOption::frameCaptionSitsOnItsTopLine()
{
    // The caption was drawn above the frame, pushing its top line down onto the label.
    TempHome home;
    frmOption form;
    auto *frame = form.findChild<QGroupBox *>(QStringLiteral("Frame1"));
    auto *label = form.findChild<QLabel *>(QStringLiteral("Label1"));
    const QImage image = frame->grab().toImage();
    // The centre of the frame serves as the background sample, so it must stay free of text and
    // lines.
    const QRgb background = image.pixel(frame->width() / 2, frame->height() / 2);
    const int column = frame->width() - 4; // right of the caption
    // Stays -1 if the column holds no other colour, which then fails the check below: with a font
    // height of 16, -1 is 9 away from 8.
    int line = -1;
    for (int y = 0; y < image.height() && line < 0; ++y) {
        if (image.pixel(column, y) != background)
            line = y;
    }
    const QFontMetrics metrics(frame->font());
    // The line should cross the middle of the caption, give or take a pixel: a font height of 15
    // gives 7, so rows 6 to 8 pass.
    QVERIFY2(qAbs(line - metrics.height() / 2) <= 1, qPrintable(QString::number(line)));
    // The label starts below the line.
    QVERIFY(label->y() > line + 1);
}

QTEST_MAIN(TestFrmOption)
#include "test_frmOption.moc"

// SPDX-License-Identifier: MIT
// The main window's handlers: start-up, the phases of a game, counting, the record and leaving.
#include "ApplicationSetup.h"
#include "ClickButton.h"
#include "ComponentRegistry.h"
#include "DllSelfRegister.h"
#include "Failure.h"
#include "Form1.h"
#include "Form1Design.h"
#include "GameFixture.h"
#include "IntervalTimer.h"
#include "TestSupport.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

using Digits = QList<int>; // -1: the slot shows no picture
// Lets a Digits value travel inside a QVariant, which is how addColumn and QFETCH carry it from a
// data table to its test. It has to stand before the first table that uses the type.
Q_DECLARE_METATYPE(Digits)

namespace {
// Turns a slot's picture back into the digit it stands for: 0 to 9, -1 for no picture, -2 for a
// foreign one. The comparison is by cache key, not by pixels, so a digit drawn anew counts as
// foreign even if it looks the same.
int shownDigit(const Form1 &form, const QLabel *slot)
{
    const QPixmap shown = slot->pixmap();
    if (shown.isNull())
        return -1;
    for (int digit = 0; digit < 10; ++digit) {
        // Copies of a QPixmap keep the key of the original, so a match means the label shares the
        // strip's picture instead of holding a second one.
        if (shown.cacheKey() == form.digits().Img()[digit].cacheKey())
            return digit;
    }
    return -2; // a picture that is not the strip's own
}

// Keeps the order in which the slots are given. The three helpers below pass the highest place
// first, so a count of 12 reads as {0, 1, 2}.
Digits shown(const Form1 &form, std::initializer_list<const QLabel *> slots_)
{
    Digits result;
    for (const QLabel *slot : slots_)
        result.append(shownDigit(form, slot));
    return result;
}

Digits countDisplay(const Form1 &f) { return shown(f, {f.C1, f.C2, f.C3}); }
// T1 holds the tens and T2 the units of the seconds left, so {1, 0} is the full ten seconds.
Digits timeDisplay(const Form1 &f) { return shown(f, {f.T1, f.T2}); }
// Unlike the other two displays this one may have bare slots: a record of 42 reads {-1, 4, 2}, and
// with no record stored all three are -1.
Digits recordDisplay(const Form1 &f) { return shown(f, {f.R1, f.R2, f.R3}); }

// A key that is not in the store gives an empty string, so an expected "" in a table matches an
// absent key as well as an empty value.
QString stored(const TempHome &home, const QString &key)
{
    QSettings settings(home.storePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Zandor"));
    return settings.value(key).toString();
}

// Checks that the prompt opens with the design's text and no name filled in, then answers it. When
// accept is false the name is not used at all, which is what the cancel row of endOfGame relies
// on.
void answerPrompt(QWidget *modal, const QString &name, bool accept)
{
    auto *prompt = qobject_cast<QInputDialog *>(modal);
    QVERIFY(prompt);
    QCOMPARE(prompt->labelText(), Form1Design::RecordPrompt);
    QCOMPARE(prompt->textValue(), QString());
    if (accept) {
        // The text goes in first, because accept() ends the dialog with whatever it holds at that
        // moment.
        prompt->setTextValue(name);
        prompt->accept();
    } else {
        prompt->reject();
    }
}
}

// Tests that need the window create a TempHome and write its store before they create the Game,
// since start-up already reads the store. Timer handlers are mostly called directly, so a
// ten-second game takes no real time. QtTest runs a slot ending in _data first and then its
// partner once for each row it added.
class TestForm1 : public QObject
{
    Q_OBJECT

private slots:
    void windowIsFixedWithoutMaximize();
    void menuReadsAsDesigned();
    void standardButtonsReadInJapanese();
    void startupShowsTheStoredRecord_data();
    void startupShowsTheStoredRecord();
    void startupEndsQuietlyAtAFailingStep();
    void digitSlotsShareTheStripPictures();
    void countdownAndClockFollowThePhases();
    void endOfGame_data();
    void endOfGame();
    void clockTicksDuringThePromptChangeNothingElse();
    void recordCheckGoesOnWhenTheStoreFails();
    void onlyTheChosenButtonCounts_data();
    void onlyTheChosenButtonCounts();
    void optionChangeAppliesAtTheNextRelease();
    void countDisplayCarries();
    void aReleaseRepaintsOnlyTheDigitsThatChange_data();
    void aReleaseRepaintsOnlyTheDigitsThatChange();
    void stopAbandonsTheGame_data();
    void stopAbandonsTheGame();
    void realMouseReleasesReachTheCounter();
    void exitAsksAndOnlyYesEnds_data();
    void exitAsksAndOnlyYesEnds();
    void versionItemTriesOnceMoreBeforeReporting();
    void versionItemShowsTheAboutWindowModally();
    void modalWindowsStayAboveAndKeepTheirSize_data();
    void modalWindowsStayAboveAndKeepTheirSize();
    void f1OpensTheHelpTopics();
};

void TestForm1::windowIsFixedWithoutMaximize()
{
    TempHome home;
    Game game;
    Form1 &f = game.form;
    // Sizes the window without showing it, so that the central widget has its final geometry when
    // it is measured.
    f.adjustSize();
    QCOMPARE(f.centralWidget()->size(), QSize(537, 232));
    QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    QCOMPARE(f.minimumSize(), f.maximumSize());
    // The handlers find every control of the design.
    for (QWidget *control : std::initializer_list<QWidget *>{f.Text1, f.Command1, f.RnkName, f.R1, f.R2, f.R3, f.C1, f.C2,
                                                               f.C3, f.T1, f.T2, f.Label1, f.Label2, f.Label3, f.Label4,
                                                               f.Label5, f.Label7, f.Label8, f.Label9})
        QVERIFY(control);
}

void TestForm1::menuReadsAsDesigned()
{
    // The menus and their items in the design's order, separators ("") included, and the
    // handlers' items are the ones the player sees in those places.
    TempHome home;
    Game game;
    Form1 &f = game.form;
    const QList<QStringList> design{
        {"ｹﾞｰﾑ(&G)", "ｹﾞｰﾑｽﾀｰﾄ(&G)", "中断(&S)", "", "終了(&E)"},
        {"ｵﾌﾟｼｮﾝ(&O)", "設定(&S)"},
        {"ﾍﾙﾌﾟ(&H)", "ﾍﾙﾌﾟ(&H)", "", "ﾊﾞｰｼﾞｮﾝ情報(&V)"},
    };
    // In this test the local name hides the shown() helper above.
    QList<QStringList> shown;
    QList<QMenu *> menus;
    // Separators are left out here, so the list can be compared one to one with the actions the
    // handlers use.
    QList<QAction *> items;
    for (QAction *top : f.menuBar()->actions()) {
        menus.append(top->menu());
        QStringList texts{top->text()};
        for (QAction *item : top->menu()->actions()) {
            // A separator is recorded as an empty text, the same way the design table above marks
            // it.
            texts.append(item->isSeparator() ? QString() : item->text());
            if (!item->isSeparator())
                items.append(item);
        }
        shown.append(texts);
    }
    QCOMPARE(shown, design);
    // These two checks compare pointers, not texts: a second menu or item with the right caption,
    // but not the one the handlers switch on and off, would fail.
    QCOMPARE(menus, (QList<QMenu *>{f.mnuGame, f.mnuOption, f.mnuHlp}));
    QCOMPARE(items, (QList<QAction *>{f.mnuGameStart, f.mnuGameStop, f.mnuEnd, f.mnuSetting, f.mnuHelp, f.mnuVersion}));
}

void TestForm1::standardButtonsReadInJapanese()
{
    // With an English default set beforehand, the Japanese captions expected below cannot come
    // from the locale of the machine that runs the test.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QTranslator translator;
    QVERIFY(ApplicationSetup::apply(translator));
    QMessageBox box(QMessageBox::Information, Form1Design::ExitTitle, Form1Design::ExitPrompt,
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), QStringLiteral("はい(&Y)"));
    QCOMPARE(box.button(QMessageBox::No)->text(), QStringLiteral("いいえ(&N)"));
    QInputDialog prompt;
    // QInputDialog creates its buttons only when it is laid out, which showing it brings about.
    // Before that findChildren would find none.
    prompt.show();
    QStringList captions;
    for (QPushButton *button : prompt.findChildren<QPushButton *>())
        captions.append(button->text());
    QVERIFY2(captions.contains(QStringLiteral("キャンセル")), qPrintable(captions.join(QLatin1Char(','))));
    prompt.hide();
    // The design face resolves to the installed face drawn to its metrics.
    QCOMPARE(QFontInfo(QFont(QString::fromUtf8(DesignTable::Face))).family(), QStringLiteral("Monapo"));
    QCoreApplication::removeTranslator(&translator);
}

// One digit is padded with zeros (7 shows 007), two digits leave the hundreds bare (42 shows only
// 4 and 2), and four digits show no picture at all. The holder's name is shown in each row that
// stores one, whether or not its record can be displayed.
void TestForm1::startupShowsTheStoredRecord_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<Digits>("record");
    QTest::addColumn<QString>("holder");
    QTest::newRow("nothing stored") << QByteArray() << Digits{-1, -1, -1} << QString();
    QTest::newRow("one digit") << QByteArray("[Zandor]\nRec(1)=7\nRnk(1)=A\n") << Digits{0, 0, 7} << "A";
    QTest::newRow("two digits") << QByteArray("[Zandor]\nRec(1)=42\nRnk(1)=B\n") << Digits{-1, 4, 2} << "B";
    QTest::newRow("three digits") << QByteArray("[Zandor]\nRec(1)=305\nRnk(1)=C\n") << Digits{3, 0, 5} << "C";
    QTest::newRow("stored 007") << QByteArray("[Zandor]\nRec(1)=007\n") << Digits{0, 0, 7} << QString();
    QTest::newRow("four digits") << QByteArray("[Zandor]\nRec(1)=1000\nRnk(1)=D\n") << Digits{-1, -1, -1} << "D";
    // The units 5 gets its picture, the x in the tens ends the display there, and the 3 in the
    // hundreds is not shown, which gives {-1, -1, 5}. The holder still appears.
    QTest::newRow("non-digit stops at its step") << QByteArray("[Zandor]\nRec(1)=3x5\nRnk(1)=E\n") << Digits{-1, -1, 5} << "E";
}

void TestForm1::startupShowsTheStoredRecord()
{
    QFETCH(QByteArray, store);
    QFETCH(Digits, record);
    QFETCH(QString, holder);
    TempHome home;
    // An empty cell means that no store file is written at all, as at a first start; it does not
    // mean a file without content.
    if (!store.isEmpty())
        home.writeStore(store);
    Game game;
    const Form1 &f = game.form;
    QCOMPARE(recordDisplay(f), record);
    QCOMPARE(f.RnkName->text(), holder);
    QCOMPARE(countDisplay(f), (Digits{0, 0, 0}));
    QCOMPARE(timeDisplay(f), (Digits{1, 0}));
    QVERIFY(!f.Command1->isEnabled());
    QVERIFY(!f.mnuGameStop->isEnabled());
    QVERIFY(f.mnuGameStart->isEnabled());
    QVERIFY(f.Label7->isHidden());
    // Interval 0 is the idle state of both timers. The start item and the end of the countdown set
    // 1000, and the end of a game returns the clock to 0.
    QCOMPARE(f.Timer1->interval(), 0);
    QCOMPARE(f.Timer2->interval(), 0);
    QVERIFY(f.ClickCount.isEmpty() && f.GameSeconds.isEmpty() && f.StartTicks.isEmpty());
}

// A store that cannot be read must not let an exception out of the window's construction. The
// count still shows 000, but Label7 is not hidden and the record slots have no pictures, both of
// which differ from a normal start.
void TestForm1::startupEndsQuietlyAtAFailingStep()
{
    TempHome home;
    // A directory in the file's place fails to open as a file for every user, whereas taking away
    // the read permission would not stop an administrator.
    QVERIFY(QDir().mkpath(home.storePath())); // the store cannot be read
    Game game;
    const Form1 &f = game.form;
    QCOMPARE(f.AppName, QStringLiteral("Velmora"));
    QCOMPARE(f.RnkName->text(), QStringLiteral("Velmora"));
    QVERIFY(!f.Label7->isHidden());
    QCOMPARE(countDisplay(f), (Digits{0, 0, 0}));
    QCOMPARE(recordDisplay(f), (Digits{-1, -1, -1}));
}

// Sharing is what shownDigit depends on: if ShowDigit gave the label a redrawn or scaled copy, the
// key would differ and the display helpers would answer -2 throughout.
void TestForm1::digitSlotsShareTheStripPictures()
{
    TempHome home;
    Game game;
    const Form1 &f = game.form;
    for (int digit = 0; digit < 10; ++digit) {
        const QPixmap &picture = f.digits().Img()[digit];
        QCOMPARE(picture.size(), QSize(36, 64));
        f.digits().ShowDigit(f.R1, digit);
        QCOMPARE(f.R1->pixmap().cacheKey(), picture.cacheKey());
    }
    // Ten is the first value past the strip's last picture. It has to raise Failure instead of
    // reading beyond the ten entries.
    QVERIFY_THROWS_EXCEPTION(Failure, f.digits().ShowDigit(f.R1, 10));
    // The lit bar of a 1 is the strip's orange; an unlit bar is dark.
    const QImage one = f.digits().Img()[1].toImage();
    // In a picture 36 wide and 64 high, (33, 19) lies at the right edge of the upper half, on a
    // bar that a 1 lights. (18, 7) lies at the top centre, on a bar that a 1 leaves dark.
    QCOMPARE(one.pixelColor(33, 19), QColor(0xFF, 0x8C, 0x08));
    QCOMPARE(one.pixelColor(18, 7), QColor(Qt::black));
}

// Walks through one whole game without a click: three countdown ticks show the texts, the fourth
// starts play, nine clock ticks count down from 09 to 01, and the tenth ends the game. As no click
// was made, no name prompt opens and the last call returns without an answer.
void TestForm1::countdownAndClockFollowThePhases()
{
    TempHome home;
    Game game;
    Form1 &f = game.form;
    f.mnuGameStart_Click();
    QCOMPARE(f.Timer2->interval(), 1000);
    QVERIFY(f.Timer2->isRunning());
    QVERIFY(f.mnuGameStop->isEnabled());
    QVERIFY(!f.mnuGameStart->isEnabled());
    QVERIFY(!f.Command1->isEnabled());
    QVERIFY(f.ClickCount.isEmpty());

    const QString texts[] = {Form1Design::CountdownText3, Form1Design::CountdownText2, Form1Design::CountdownText1};
    // The options menu can still be used during the first two countdown texts. It is off from the
    // third one until the game is over.
    const bool optionEnabled[] = {true, true, false};
    for (int tick = 0; tick < 3; ++tick) {
        f.Timer2_Timer();
        QVERIFY(!f.Label7->isHidden());
        QCOMPARE(f.Label7->text(), texts[tick]);
        QCOMPARE(f.mnuOption->menuAction()->isEnabled(), optionEnabled[tick]);
        QCOMPARE(timeDisplay(f), (Digits{1, 0}));
    }
    // The fourth tick hands over from one timer to the other: the text is cleared, the button is
    // enabled, the clock gets its interval and the countdown loses its own.
    f.Timer2_Timer();
    QCOMPARE(f.Label7->text(), QString());
    QVERIFY(f.Command1->isEnabled());
    QCOMPARE(f.Timer1->interval(), 1000);
    QCOMPARE(f.Timer2->interval(), 0);
    // The countdown's tick counter is back at 0 by now, so a later game begins with its first text
    // again.
    QVERIFY(f.StartTicks.equals(0));

    for (int second = 1; second <= 9; ++second) {
        f.Timer1_Timer();
        // After second 1 the display reads 09, after second 9 it reads 01. The button has to stay
        // enabled through all nine.
        QCOMPARE(timeDisplay(f), (Digits{0, 10 - second}));
        QVERIFY(f.Command1->isEnabled());
    }
    f.Timer1_Timer();
    QVERIFY(!f.Command1->isEnabled());
    // The display is already back at the full ten seconds when the handler returns; the 00 of the
    // last tick has been replaced.
    QCOMPARE(timeDisplay(f), (Digits{1, 0}));
    QCOMPARE(f.Timer1->interval(), 0);
    QVERIFY(!f.Timer1->isRunning());
    QVERIFY(f.mnuGameStart->isEnabled());
    QVERIFY(!f.mnuGameStop->isEnabled());
    QVERIFY(f.mnuOption->menuAction()->isEnabled());
    QVERIFY(f.GameSeconds.equals(0));
}

void TestForm1::endOfGame_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("prompted");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("name");
    // The text expected in Text1 is the click count written in octal: 58 is 7 * 8 + 2 and gives
    // 72, 1000 gives 1750, and counts below 8 look the same in both systems.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("holder");
    QTest::addColumn<Digits>("recordShown");
    QTest::addColumn<Digits>("countShown");
    const QByteArray none;
    const QByteArray twelve("[Zandor]\nRec(1)=12\nRnk(1)=Old\n");
    // The matching row makes 58 clicks, the smallest count that beats the 57 in front of the
    // letters.
    const QByteArray junk("[Zandor]\nRec(1)=57abc\nRnk(1)=Old\n");
    // Spaces at both ends, quotation marks, kanji and half-width kana are what an INI file has to
    // quote or encode, so this name shows whether the store returns it unchanged.
    const QString spaced = QStringLiteral("  山田 ﾀﾛｳ \"x\" ");
    QTest::newRow("first game") << none << 5 << true << true << "Alice" << "5" << "5" << "Alice" << Digits{0, 0, 5} << Digits{0, 0, 5};
    // Zero clicks do not beat an absent record, so there is no prompt, and neither key is written.
    QTest::newRow("no click") << none << 0 << false << true << "" << "0" << "" << "" << Digits{-1, -1, -1} << Digits{0, 0, 0};
    // A record has to be beaten, not just reached: 12 against 12 leaves the old holder in place,
    // and the prompt does not open.
    QTest::newRow("equal is no record") << twelve << 12 << false << true << "New" << "14" << "12" << "Old" << Digits{-1, 1, 2} << Digits{0, 1, 2};
    QTest::newRow("fewer is no record") << twelve << 11 << false << true << "New" << "13" << "12" << "Old" << Digits{-1, 1, 2} << Digits{0, 1, 1};
    QTest::newRow("beats junk-tailed record") << junk << 58 << true << true << "New" << "72" << "58" << "New" << Digits{-1, 5, 8} << Digits{0, 5, 8};
    // Cancelling refuses the name, not the record: the 8 is stored and shown, with an empty
    // holder.
    QTest::newRow("cancel stores an empty name") << none << 8 << true << false << "ignored" << "10" << "8" << "" << Digits{0, 0, 8} << Digits{0, 0, 8};
    QTest::newRow("name kept exactly") << none << 3 << true << true << spaced << "3" << "3" << spaced << Digits{0, 0, 3} << Digits{0, 0, 3};
    // The store keeps the full 1000, but three slots cannot show it: the record display stays
    // bare, while the count display stops at 999.
    QTest::newRow("four-digit record") << none << 1000 << true << true << "Fast" << "1750" << "1000" << "Fast" << Digits{-1, -1, -1} << Digits{9, 9, 9};
}

void TestForm1::endOfGame()
{
    QFETCH(QByteArray, store);
    QFETCH(int, clicks);
    QFETCH(bool, prompted);
    QFETCH(bool, accept);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, record);
    QFETCH(QString, holder);
    QFETCH(Digits, recordShown);
    QFETCH(Digits, countShown);

    TempHome home;
    if (!store.isEmpty())
        home.writeStore(store);
    Game game;
    Form1 &f = game.form;
    game.startAndPlay();
    game.release(1, clicks);
    game.clockTicks(9);
    // The answerer has to exist before the tenth tick. The prompt opens inside that tick's
    // handler, and clockTicks does not return until it has been answered.
    ModalAnswerer answerer([&](QWidget *modal) { answerPrompt(modal, name, accept); });
    game.clockTicks(1);

    QCOMPARE(f.Text1->text(), password);
    QCOMPARE(stored(home, QStringLiteral("Rec(1)")), record);
    QCOMPARE(stored(home, QStringLiteral("Rnk(1)")), holder);
    QCOMPARE(f.RnkName->text(), holder);
    QCOMPARE(recordDisplay(f), recordShown);
    QCOMPARE(countDisplay(f), countShown);
    // The counter is reset for the next game, while the display checked just above still shows the
    // count of the finished one.
    QVERIFY(f.ClickCount.equals(0));
    QCOMPARE(answerer.answered(), prompted ? 1 : 0);
    if (prompted)
        QCOMPARE(answerer.titles().first(), QStringLiteral("Congrations is Ranking Add"));
}

// The clock keeps running while the name prompt is open. Ticks that arrive then may raise the
// seconds, but they must not end the game a second time, open another prompt or change the 00 on
// display.
void TestForm1::clockTicksDuringThePromptChangeNothingElse()
{
    TempHome home;
    Game game;
    Form1 &f = game.form;
    game.startAndPlay();
    game.release(1, 2);
    game.clockTicks(9);
    ModalAnswerer answerer([&](QWidget *modal) {
        f.Timer1_Timer();
        f.Timer1_Timer();
        // Nine ticks before the prompt, the one that opened it and the two made here add up to 12.
        QVERIFY(f.GameSeconds.equals(12));
        QCOMPARE(timeDisplay(f), (Digits{0, 0}));
        QVERIFY(f.Timer1->isRunning());
        answerPrompt(modal, QStringLiteral("X"), true);
    });
    game.clockTicks(1);
    QCOMPARE(answerer.answered(), 1);
    // Only after the prompt is answered does the tenth tick's handler finish its work: seconds
    // back to 0, display back to 10, clock stopped.
    QVERIFY(f.GameSeconds.equals(0));
    QCOMPARE(timeDisplay(f), (Digits{1, 0}));
    QVERIFY(!f.Timer1->isRunning());
}

void TestForm1::recordCheckGoesOnWhenTheStoreFails()
{
    TempHome home;
    home.writeStore("[Zandor]\nRec(1)=7\nRnk(1)=Old\n");
    Game game;
    Form1 &f = game.form;
    game.startAndPlay();
    // Three clicks would not beat the stored 7. If the prompt appears all the same, it can only be
    // because the record could no longer be read.
    game.release(1, 3);
    game.clockTicks(9);
    // From now on the store can be neither read nor written.
    QVERIFY(QFile::remove(home.storePath()));
    // mkpath can create the directory only after the file of that name is gone. The swap waits
    // until nine ticks have passed, so start-up and the clicks still had a working store.
    QVERIFY(QDir().mkpath(home.storePath()));
    QString warning;
    ModalAnswerer answerer([&](QWidget *modal) {
        // Two windows come up in turn within the same tick, first the name prompt and then the
        // warning about the failed write. The handler tells them apart by type.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            warning = box->text();
            box->accept();
        } else {
            answerPrompt(modal, QStringLiteral("New"), true);
        }
    });
    game.clockTicks(1);

    // The failing read makes the stored record read as nothing, so the prompt still comes;
    // the failing write is told, and it and the read-back leave the window showing what it showed.
    QCOMPARE(answerer.titles(), (QStringList{QStringLiteral("Congrations is Ranking Add"), QStringLiteral("Zandor")}));
    QVERIFY2(warning.contains(home.storePath()), qPrintable(warning));
    QCOMPARE(f.RnkName->text(), QStringLiteral("Old"));
    QCOMPARE(recordDisplay(f), (Digits{0, 0, 7}));
    QVERIFY(f.ClickCount.equals(0));
    QCOMPARE(f.Text1->text(), QStringLiteral("3"));
    QVERIFY(f.mnuGameStart->isEnabled());
    QVERIFY(!f.Timer1->isRunning());
}

// Only the exact word Right selects the right button. Another spelling, another word or no entry
// leaves the left one counting.
void TestForm1::onlyTheChosenButtonCounts_data()
{
    QTest::addColumn<QByteArray>("store");
    QTest::addColumn<int>("expected"); // after 3 left, 5 right and 7 middle releases
    QTest::newRow("absent") << QByteArray() << 3;
    QTest::newRow("Left") << QByteArray("[Zandor]\nMouseSet=Left\n") << 3;
    QTest::newRow("Right") << QByteArray("[Zandor]\nMouseSet=Right\n") << 5;
    QTest::newRow("right") << QByteArray("[Zandor]\nMouseSet=right\n") << 3;
    QTest::newRow("LEFT") << QByteArray("[Zandor]\nMouseSet=LEFT\n") << 3;
    QTest::newRow("other") << QByteArray("[Zandor]\nMouseSet=Middle\n") << 3;
}

void TestForm1::onlyTheChosenButtonCounts()
{
    QFETCH(QByteArray, store);
    QFETCH(int, expected);
    TempHome home;
    if (!store.isEmpty())
        home.writeStore(store);
    Game game;
    game.startAndPlay();
    // The three counts differ, so the total alone tells which button was counted: 3, 5 or 7, while
    // a mix would give 8, 10, 12 or 15.
    game.release(1, 3);
    game.release(2, 5);
    game.release(4, 7);
    QVERIFY(game.form.ClickCount.equals(expected));
    // The expected value can stand directly in the units place because it is below 10 in every
    // row.
    QCOMPARE(countDisplay(game.form), (Digits{0, 0, expected}));
}

void TestForm1::optionChangeAppliesAtTheNextRelease()
{
    TempHome home;
    Game game;
    game.startAndPlay();
    game.release(1);
    game.release(2);
    QVERIFY(game.form.ClickCount.equals(1));
    QTest::qWait(20);
    home.writeStore("[Zandor]\nMouseSet=Right\n");
    game.release(1);
    game.release(2);
    QVERIFY(game.form.ClickCount.equals(2));
}

// Follows one running count over each carry: 9, 10, 99, 100 and 999, then beyond what three slots
// can show.
void TestForm1::countDisplayCarries()
{
    TempHome home;
    Game game;
    const Form1 &f = game.form;
    game.startAndPlay();
    game.release(1, 9);
    QCOMPARE(countDisplay(f), (Digits{0, 0, 9}));
    game.release(1);
    QCOMPARE(countDisplay(f), (Digits{0, 1, 0}));
    game.release(1, 89);
    QCOMPARE(countDisplay(f), (Digits{0, 9, 9}));
    game.release(1);
    QCOMPARE(countDisplay(f), (Digits{1, 0, 0}));
    game.release(1, 899);
    QCOMPARE(countDisplay(f), (Digits{9, 9, 9}));
    game.release(1, 5);
    // The counter goes on, 999 + 5 = 1004, although the display stays at 999. The record is taken
    // from the count, so the clicks past 999 are not lost.
    QVERIFY(f.ClickCount.equals(1004));
    QCOMPARE(countDisplay(f), (Digits{9, 9, 9}));
}

void TestForm1::aReleaseRepaintsOnlyTheDigitsThatChange_data()
{
    QTest::addColumn<int>("clicksBefore");
    QTest::addColumn<QStringList>("painted");

    const QString c1 = QStringLiteral("C1"), c2 = QStringLiteral("C2"), c3 = QStringLiteral("C3");
    // A count of one digit still sets the hundreds and the tens to 0.
    QTest::newRow("first click") << 0 << QStringList{c3};
    QTest::newRow("units") << 3 << QStringList{c3};
    // From 9 to 10 the tens change from 0 to 1 and the units from 9 to 0, while the hundreds keep
    // their 0 and must not paint. In the next row, 10 to 11 touches the units alone.
    QTest::newRow("tens carry") << 9 << QStringList{c2, c3};
    QTest::newRow("two digits") << 10 << QStringList{c3};
    QTest::newRow("hundreds carry") << 99 << QStringList{c1, c2, c3};
    QTest::newRow("three digits") << 100 << QStringList{c3};
}

// Guards the cost of a click: a slot given the picture it already shows repainted all the same.
void TestForm1::aReleaseRepaintsOnlyTheDigitsThatChange()
{
    QFETCH(int, clicksBefore);
    QFETCH(QStringList, painted);

    struct Paints : QObject
    {
        QStringList seen;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                seen.append(watched->objectName());
            // Returning false lets the event through to the label, so the filter only watches and
            // the painting itself is not altered.
            return false;
        }
    } paints;

    TempHome home;
    Game game;
    Form1 &f = game.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    game.startAndPlay();
    game.release(1, clicksBefore);
    // Paints whatever the earlier clicks left pending before the filters go in. Otherwise those
    // paints would be counted as caused by the one click under test.
    f.repaint();
    for (QLabel *slot : {f.C1, f.C2, f.C3})
        slot->installEventFilter(&paints);
    game.release(1);
    // Every slot that changed paints in the same pass as the units.
    QTRY_VERIFY(paints.seen.contains(QStringLiteral("C3")));
    // The order in which the labels paint does not matter here, so the names are sorted to match
    // the table. Duplicates stay in the list, so a slot that painted twice would still fail.
    paints.seen.sort();
    QCOMPARE(paints.seen, painted);
}

void TestForm1::stopAbandonsTheGame_data()
{
    QTest::addColumn<int>("countdownTicks");
    QTest::addColumn<int>("clockTicks");
    // Two ticks leave the countdown running, so play has not begun. The other row needs four ticks
    // to get through the countdown and then spends five of the ten seconds.
    QTest::newRow("during the countdown") << 2 << 0;
    QTest::newRow("during play") << 4 << 5;
}

void TestForm1::stopAbandonsTheGame()
{
    QFETCH(int, countdownTicks);
    QFETCH(int, clockTicks);
    TempHome home;
    Game game;
    Form1 &f = game.form;
    // Stands for the result of an earlier game. A stopped game must not compute a new one, so the
    // 17 has to be there still at the end.
    f.Text1->setText(QStringLiteral("17"));
    f.mnuGameStart_Click();
    for (int i = 0; i < countdownTicks; ++i)
        f.Timer2_Timer();
    game.release(1, 4);
    game.clockTicks(clockTicks);

    f.mnuGameStop_Click();
    QVERIFY(f.ClickCount.equals(0) && f.GameSeconds.equals(0) && f.StartTicks.equals(0));
    QVERIFY(!f.Timer1->isRunning() && !f.Timer2->isRunning());
    QCOMPARE(timeDisplay(f), (Digits{1, 0}));
    QCOMPARE(countDisplay(f), (Digits{0, 0, 0}));
    QVERIFY(f.mnuGameStart->isEnabled() && !f.mnuGameStop->isEnabled());
    QVERIFY(f.mnuOption->menuAction()->isEnabled());
    QVERIFY(f.Label7->isHidden());
    QCOMPARE(f.Label7->text(), QString());
    QVERIFY(!f.Command1->isEnabled());
    QCOMPARE(f.Text1->text(), QStringLiteral("17"));
    // Four clicks would be a record in an empty store, but a stopped game is not compared with it
    // and leaves no file behind.
    QVERIFY(!QFile::exists(home.storePath()));

    // The next countdown starts from its first text again.
    f.mnuGameStart_Click();
    f.Timer2_Timer();
    QCOMPARE(f.Label7->text(), Form1Design::CountdownText3);
}

// Sends real events through the button instead of calling its handler. With Right stored, only
// right releases on the enabled button may count, wherever on it they fall and whichever modifier
// keys are held.
void TestForm1::realMouseReleasesReachTheCounter()
{
    TempHome home;
    home.writeStore("[Zandor]\nMouseSet=Right\n");
    Game game;
    Form1 &f = game.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    const QPoint centre = f.Command1->rect().center();

    QTest::mouseClick(f.Command1, Qt::RightButton, Qt::NoModifier, centre);
    QVERIFY(f.ClickCount.isEmpty()); // disabled: nothing counts

    game.startAndPlay();
    QTest::mouseClick(f.Command1, Qt::RightButton, Qt::NoModifier, centre);
    QTest::mouseClick(f.Command1, Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(2, 2));
    QTest::mouseClick(f.Command1, Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseClick(f.Command1, Qt::MiddleButton, Qt::NoModifier, centre);
    // The first two clicks count, the one near the corner with Shift and Ctrl included; the left
    // and the middle one do not.
    QVERIFY(f.ClickCount.equals(2));

    // A quick second press arrives as a double click; both releases count.
    QTest::mousePress(f.Command1, Qt::RightButton, Qt::NoModifier, centre);
    QTest::mouseRelease(f.Command1, Qt::RightButton, Qt::NoModifier, centre);
    // This event is built by hand so that it alone stands between the two releases, taking the
    // place of the second press. The count goes from 2 to 4.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(centre), f.Command1->mapToGlobal(QPointF(centre)),
                            Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(f.Command1, &doubleClick);
    QTest::mouseRelease(f.Command1, Qt::RightButton, Qt::NoModifier, centre);
    QVERIFY(f.ClickCount.equals(4));
    // Space normally clicks a focused push button, which would let a held key run up the score.
    // The value is kept so that neither key below may change it.
    const qint64 afterMouse = f.ClickCount.value();

    f.Command1->setFocus();
    QTest::keyClick(f.Command1, Qt::Key_Space);
    QTest::keyClick(f.Command1, Qt::Key_Return);
    QCOMPARE(f.ClickCount.value(), afterMouse);
    f.hide();
}

void TestForm1::exitAsksAndOnlyYesEnds_data()
{
    QTest::addColumn<bool>("viaItem");
    QTest::addColumn<bool>("yes");
    QTest::newRow("close, No") << false << false;
    QTest::newRow("close, Yes") << false << true;
    QTest::newRow("exit item, No") << true << false;
    QTest::newRow("exit item, Yes") << true << true;
}

void TestForm1::exitAsksAndOnlyYesEnds()
{
    QFETCH(bool, viaItem);
    QFETCH(bool, yes);
    TempHome home;
    Game game;
    Form1 &f = game.form;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    game.startAndPlay();
    game.release(1, 3);

    ModalAnswerer answerer([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("終了してよろしいですか？"));
        QCOMPARE(box->icon(), QMessageBox::Information);
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        // Clicking the real button closes the box by the same path as a player's answer.
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    if (viaItem)
        f.mnuEnd->trigger();
    else
        f.close();

    // Both ways out ask exactly once; the exit item must not lead to a second question when it
    // closes the window.
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(answerer.titles().first(), QStringLiteral("Exit OK?"));
    // Even after Yes the window itself stays open: the end is reported through game.ended, and No
    // leaves the game running with its clock and its three clicks.
    QVERIFY(f.isVisible());
    QCOMPARE(game.ended, yes ? 1 : 0);
    QCOMPARE(f.Timer1->isRunning(), !yes);
    QVERIFY(!f.Timer2->isRunning());
    QVERIFY(f.ClickCount.equals(3));
    QVERIFY(!QFile::exists(home.storePath()));
    f.hide();
}

void TestForm1::versionItemTriesOnceMoreBeforeReporting()
{
    // The control is made at the first choice of the version item, after start-up has
    // registered the library; a failure then is reported, and the next choice tries again.
    TempHome home;
    // Points the machine-wide registration at a path inside the temporary home, so a control
    // registered on the computer that runs the test cannot make the first attempt succeed.
    ComponentRegistry::setMachineFile(home.path() + QStringLiteral("/machine/components.json"));
    Game game;
    Form1 &f = game.form;
    QVERIFY(!f.hasVersionControl());
    // As if start-up had not registered the library either.
    QFile::remove(home.configPath() + QStringLiteral("/zndr/components.json"));
    try {
        f.mnuVersion_Click();
        QFAIL("the version item must fail while nothing is registered");
    } catch (const std::exception &failure) {
        QCOMPARE(QString::fromUtf8(failure.what()),
                 QStringLiteral("クラス {67A0B1E5-D084-11D1-BA4F-444553540000} は登録されていません。"));
    }
    QVERIFY(!f.hasVersionControl());

    QCOMPARE(DLLSelfRegister(QFile::encodeName(QStringLiteral(ZNDR_CONTROL_LIBRARY))), SelfRegisterStatus::Ok);
    QString title;
    ModalAnswerer answerer([&](QWidget *about) {
        title = about->windowTitle();
        about->close();
    });
    // The second choice has to succeed in the same window, which shows that the earlier failure
    // was not remembered.
    f.mnuVersion_Click();
    ComponentRegistry::setMachineFile(QString());
    QCOMPARE(title, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    QVERIFY(f.hasVersionControl());
}

void TestForm1::versionItemShowsTheAboutWindowModally()
{
    TempHome home;
    // Registered as the program's start-up does it, before the window is created.
    QCOMPARE(DLLSelfRegister(QFile::encodeName(QStringLiteral(ZNDR_CONTROL_LIBRARY))), SelfRegisterStatus::Ok);
    Game game;
    Form1 &f = game.form;
    game.startAndPlay();

    // The handler copies what it sees into these variables, because the window is already closed
    // when the checks run.
    QString title, version, caption;
    bool modal = false;
    ModalAnswerer answerer([&](QWidget *about) {
        caption = about->windowTitle();
        modal = about->isModal() || about->windowModality() != Qt::NonModal;
        title = about->findChild<QLabel *>(QStringLiteral("Label2"))->text();
        version = about->findChild<QLabel *>(QStringLiteral("Label4"))->text();
        // The game goes on behind the window.
        f.Timer1_Timer();
        about->close();
    });
    f.mnuVersion_Click();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(caption, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    QVERIFY(modal);
    QCOMPARE(title, QStringLiteral("Zandor"));
    QCOMPARE(version, QStringLiteral("Ver 1.01"));
    // The single tick made while the window was open took the display from 10 to 09.
    QCOMPARE(timeDisplay(f), (Digits{0, 9}));
}

void TestForm1::modalWindowsStayAboveAndKeepTheirSize_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("state");
    QTest::newRow("options, maximized") << "settings" << int(Qt::WindowMaximized);
    QTest::newRow("options, full screen") << "settings" << int(Qt::WindowFullScreen);
    QTest::newRow("options, minimized") << "settings" << int(Qt::WindowMinimized);
    QTest::newRow("about, maximized") << "version" << int(Qt::WindowMaximized);
    QTest::newRow("about, minimized") << "version" << int(Qt::WindowMinimized);
}

void TestForm1::modalWindowsStayAboveAndKeepTheirSize()
{
    // Guards against a modal window lost behind its opener (no transient parent, as on Wayland
    // before), and against a desktop's maximize, full screen or minimize sticking to it.
    QFETCH(QString, item);
    QFETCH(int, state);
    TempHome home;
    QCOMPARE(DLLSelfRegister(QFile::encodeName(QStringLiteral(ZNDR_CONTROL_LIBRARY))), SelfRegisterStatus::Ok);
    Game game;
    Form1 &f = game.form;
    // The window must be on screen first: windowHandle() gives nothing before the native window
    // exists, and the opener is compared with it below.
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));

    QWindow *opener = nullptr;
    QWidget *owner = &f;
    QSize before, after;
    // This variable and the two pointers above start with values the checks reject, so the test
    // cannot pass if the handler never ran.
    Qt::WindowStates settled = Qt::WindowMaximized;
    ModalAnswerer answerer([&](QWidget *window) {
        opener = window->windowHandle()->transientParent();
        owner = window->parentWidget();
        before = window->size();
        window->windowHandle()->setWindowStates(Qt::WindowStates(state));
        // Runs the event loop for a moment, so that the state change and the window's reaction to
        // it are both over before state and size are read.
        QTest::qWait(50);
        settled = window->windowHandle()->windowStates();
        after = window->size();
        window->close();
    });
    if (item == QLatin1String("settings"))
        f.mnuSetting_Click();
    else
        f.mnuVersion_Click();
    QCOMPARE(answerer.answered(), 1);
    QCOMPARE(opener, f.windowHandle());
    QCOMPARE(owner, nullptr); // no owner is passed: the hint alone keeps it above
    QCOMPARE(settled, Qt::WindowNoState);
    QCOMPARE(after, before);
}

void TestForm1::f1OpensTheHelpTopics()
{
    TempHome home;
    // Checked first so that a help file absent from the program's directory is reported as such,
    // and not as a window that failed to appear.
    QVERIFY(QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/zndr.hlp")));
    Game game;
    Form1 &f = game.form;
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTest::keyClick(&f, Qt::Key_F1);
    QWidget *help = nullptr;
    // The help window is looked up among the top-level widgets by its object name. The macro
    // repeats the search while events are processed, since the window need not be visible as soon
    // as the key is sent.
    QTRY_VERIFY((help = [] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("helpWindow") && window->isVisible())
                return window;
        // The cast gives this return the same type as the one in the loop, which a lambda without
        // a declared return type requires.
        return static_cast<QWidget *>(nullptr);
    }()));
    help->close();
}

// The .moc file is included below because TestForm1 is a Q_OBJECT class declared in a source file,
// and its meta-object code has to be compiled together with it.
QTEST_MAIN(TestForm1)
#include "test_Form1.moc"

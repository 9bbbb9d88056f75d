// SPDX-License-Identifier: MIT
// The rules behind the displays, the password, the counting button and the record comparison.
#include "Failure.h"
#include "GameRules.h"
#include "RecordRules.h"
#include "VariantCounter.h"

#include <QtTest>

using Steps = QList<GameRules::DigitStep>;
// Lets a whole list of steps travel as one column of a test table, because addColumn and QFETCH
// move their values through Qt's meta-type system.
Q_DECLARE_METATYPE(Steps)

class TestGameRules : public QObject
{
    Q_OBJECT

private slots:
    // QtTest pairs a slot with its table by name: the slot ending in _data runs first, then the
    // plain slot once per row. Renaming one without the other leaves the test with no rows to
    // fetch.
    void threeDigitRuleChoosesSlotsInOrder_data();
    void threeDigitRuleChoosesSlotsInOrder();
    void digitConversionRefusesNonDigits();
    void passwordIsOctal_data();
    void passwordIsOctal();
    void countingButtonIsCaseSensitive_data();
    void countingButtonIsCaseSensitive();
    void numberReading_data();
    void numberReading();
    void recordMustBeStrictlyBeaten_data();
    void recordMustBeStrictlyBeaten();
};

// A step pairs a slot (0 hundreds, 1 tens, 2 units) with the character to put there. The order of
// the list is part of the rule: one digit runs from slot 0 to 2, three digits from slot 2 to 0.
void TestGameRules::threeDigitRuleChoosesSlotsInOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Steps>("steps");
    QTest::newRow("one digit sets hundreds and tens to 0") << "7" << Steps{{0, u"0"}, {1, u"0"}, {2, u"7"}};
    QTest::newRow("zero") << "0" << Steps{{0, u"0"}, {1, u"0"}, {2, u"0"}};
    // No step for slot 0, so the hundreds keep what they showed before.
    QTest::newRow("two digits leave the hundreds") << "42" << Steps{{1, u"4"}, {2, u"2"}};
    QTest::newRow("three digits, units first") << "305" << Steps{{2, u"5"}, {1, u"0"}, {0, u"3"}};
    QTest::newRow("stored with leading zeros") << "007" << Steps{{2, u"7"}, {1, u"0"}, {0, u"0"}};
    QTest::newRow("empty changes nothing") << "" << Steps{};
    QTest::newRow("four digits change nothing") << "1000" << Steps{};
    // Splitting does not judge the characters. The "x" is passed on as the second step, after the
    // units, and it is digitValue that refuses it.
    QTest::newRow("non-digit kept for its step") << "3x5" << Steps{{2, u"5"}, {1, u"x"}, {0, u"3"}};
}

void TestGameRules::threeDigitRuleChoosesSlotsInOrder()
{
    QFETCH(QString, text);
    QFETCH(Steps, steps);
    const auto found = GameRules::threeDigitSteps(text);
    // Copied into a Steps list so that QCOMPARE checks length, content and order together.
    QCOMPARE(Steps(found.begin(), found.end()), steps);
}

void TestGameRules::digitConversionRefusesNonDigits()
{
    for (int digit = 0; digit <= 9; ++digit)
        QCOMPARE(GameRules::digitValue(QString::number(digit)), digit);
    // The empty text must throw too, not count as 0.
    for (const QString &text : {QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("-"), QStringLiteral("")})
        QVERIFY_THROWS_EXCEPTION(Failure, GameRules::digitValue(text));
}

// The texts are the click counts in base 8. 100 is 1*64 + 4*8 + 4, hence "144"; 2500 is 4*512 +
// 7*64 + 0*8 + 4, hence "4704".
void TestGameRules::passwordIsOctal_data()
{
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QString>("octal");
    // -1 is no count: it tells the test to leave the counter as constructed, without a reset. Both
    // states must read "0".
    QTest::newRow("never counted") << -1 << "0";
    QTest::newRow("reset") << 0 << "0";
    QTest::newRow("7") << 7 << "7";
    QTest::newRow("8") << 8 << "10";
    QTest::newRow("64") << 64 << "100";
    QTest::newRow("100") << 100 << "144";
    QTest::newRow("999") << 999 << "1747";
    QTest::newRow("2500") << 2500 << "4704";
}

void TestGameRules::passwordIsOctal()
{
    QFETCH(int, clicks);
    QFETCH(QString, octal);
    VariantCounter count;
    if (clicks >= 0)
        count.reset();
    // Reaches the number by single increments, as clicks would. For -1 and 0 the loop does not
    // run.
    for (int i = 0; i < clicks; ++i)
        count.addOne();
    QCOMPARE(GameRules::octalText(count), octal);
}

void TestGameRules::countingButtonIsCaseSensitive_data()
{
    QTest::addColumn<QString>("mouseSet");
    // Has to be the exact type of the two button constants, since QtTest checks each streamed
    // value against its column's type.
    QTest::addColumn<short>("button");
    QTest::newRow("Left") << "Left" << GameRules::LeftButton;
    QTest::newRow("Right") << "Right" << GameRules::RightButton;
    // From here on the rows differ from "Right" by being empty, by case or by one trailing blank,
    // and each falls back to the left button.
    QTest::newRow("absent") << "" << GameRules::LeftButton;
    QTest::newRow("right") << "right" << GameRules::LeftButton;
    QTest::newRow("RIGHT") << "RIGHT" << GameRules::LeftButton;
    QTest::newRow("Right with space") << "Right " << GameRules::LeftButton;
}

void TestGameRules::countingButtonIsCaseSensitive()
{
    QFETCH(QString, mouseSet);
    QFETCH(short, button);
    QCOMPARE(GameRules::countingButton(mouseSet), button);
}

// The reader takes the longest number at the start of the text and ignores the rest; with no digit
// to take, the result is 0 and not an error.
void TestGameRules::numberReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("digits") << "57" << 57.0;
    QTest::newRow("trailing letters") << "57abc" << 57.0;
    QTest::newRow("leading blanks") << " 12" << 12.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("leading zeros") << "007" << 7.0;
    QTest::newRow("fraction") << "12.5x" << 12.5;
    QTest::newRow("negative") << "-3" << -3.0;
    QTest::newRow("huge") << "123456789012345" << 123456789012345.0;
    // Blanks, tabs and line ends are skipped even inside the number, so the four digits join to
    // 1234.
    QTest::newRow("blanks between digits") << "1 2\t3\r\n4" << 1234.0;
    QTest::newRow("blanks before the sign") << " \t-4" << -4.0;
    QTest::newRow("second point") << "1.2.3" << 1.2;
    QTest::newRow("trailing point") << "5." << 5.0;
    QTest::newRow("point first") << ".5" << 0.5;
    QTest::newRow("lone sign") << "-" << 0.0;
    QTest::newRow("sign and point") << "+." << 0.0;
    QTest::newRow("second sign") << "--4" << 0.0;
    QTest::newRow("sign after digits") << "5-3" << 5.0;
    // Exponents are not understood: reading stops at the "e" and gives 1, not 1000.
    QTest::newRow("exponent") << "1e3" << 1.0;
    // Unicode counts this character as a digit, but the reader takes ASCII digits alone.
    QTest::newRow("full-width digit") << "\uFF15" << 0.0;
}

void TestGameRules::numberReading()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(RecordRules::readNumber(text), value);
}

// Both texts go through the lenient number reading, then count must be greater than stored. Empty
// or lettered text weighs 0, so "1" beats "abc" while "0" does not beat "".
void TestGameRules::recordMustBeStrictlyBeaten_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("newRecord");
    QTest::newRow("first game") << "1" << "" << true;
    QTest::newRow("nothing counted, nothing stored") << "0" << "" << false;
    QTest::newRow("never counted") << "" << "" << false;
    QTest::newRow("equal") << "57" << "57" << false;
    QTest::newRow("one more") << "58" << "57" << true;
    QTest::newRow("fewer") << "9" << "57" << false;
    // Compared as texts, "100" would sort before "99" and the record would be missed.
    QTest::newRow("not numeric order of texts") << "100" << "99" << true;
    QTest::newRow("stored with junk") << "57" << "57abc" << false;
    QTest::newRow("stored letters") << "1" << "abc" << true;
    QTest::newRow("four digits") << "1000" << "999" << true;
}

void TestGameRules::recordMustBeStrictlyBeaten()
{
    QFETCH(QString, count);
    QFETCH(QString, stored);
    QFETCH(bool, newRecord);
    QCOMPARE(RecordRules::isNewRecord(count, stored), newRecord);
}

// Needs no display: the guiless main creates a QCoreApplication. The .moc include must follow
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestGameRules)
#include "test_GameRules.moc"

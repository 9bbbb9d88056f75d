// SPDX-License-Identifier: MIT
// The design face: every text the program shows has its glyphs, and every labelled control of
// the three windows holds its text within its design box.
#include "ApplicationSetup.h"
#include "DesignTable.h"
#include "DllSelfRegister.h"
#include "Form1.h"
#include "GameFixture.h"
#include "TestSupport.h"
#include "frmOption.h"

#include <QAction>
#include <QDirIterator>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

#include <cmath>

namespace {
// What a control shows and what its box must hold.
struct Fit
{
    QString text;
    QRect box;
    QSize needed; // the text's size as the control lays it out
    QFont font;
};

Fit measure(QWidget *control)
{
    Fit fit{{}, control->geometry(), {}, control->font()};
    const QFontMetrics metrics(control->font());
    if (auto *label = qobject_cast<QLabel *>(control)) {
        fit.text = label->text();
        if (label->wordWrap())
            fit.needed = metrics.boundingRect(QRect(0, 0, fit.box.width(), 100000), Qt::TextWordWrap, fit.text).size();
        else
            fit.needed = QSize(metrics.horizontalAdvance(fit.text), metrics.height());
    } else if (auto *box = qobject_cast<QLineEdit *>(control)) {
        fit.text = box->text();
        fit.needed = QSize(metrics.horizontalAdvance(fit.text), metrics.height());
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        fit.text = button->text();
        fit.needed = QSize(button->sizeHint().width(), metrics.height());
    } else if (auto *frame = qobject_cast<QGroupBox *>(control)) {
        fit.text = frame->title();
        fit.needed = QSize(metrics.horizontalAdvance(fit.text), metrics.height());
    }
    return fit;
}

// Every text the windows show, and their window titles and menus.
void collectTexts(QWidget *window, QString &texts)
{
    texts += window->windowTitle();
    for (QWidget *control : window->findChildren<QWidget *>())
        texts += measure(control).text;
    for (QAction *action : window->findChildren<QAction *>())
        texts += action->text();
}
}

class TestDesignFace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void designFaceIsTheSubstitute();
    void everyShownCharacterHasAGlyph();
    void textFitsItsDesignBox_data();
    void textFitsItsDesignBox();
    void passwordInkEndsInsideItsBox();
    void aboutTextsKeepTheirContrast_data();
    void aboutTextsKeepTheirContrast();

private:
    TempHome m_home;
    QTranslator m_translator;
    QHash<QString, Fit> m_fits; // "window/control"
    QString m_shownTexts;
    QImage m_password;
    QHash<QString, QColor> m_aboutText; // about window control -> its text colour
    QColor m_aboutFace;
};

namespace {
// WCAG contrast ratio of two colours.
double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}
}

void TestDesignFace::initTestCase()
{
    // Run again under a desktop's theme (see CMakeLists.txt): first make sure the theme is there.
    if (const int themeFont = qEnvironmentVariableIntValue("ZNDR_TEST_THEME_FONT"))
        QCOMPARE(QApplication::font().pointSize(), themeFont);
    if (qEnvironmentVariable("ZNDR_TEST_PALETTE") == QLatin1String("dark")) {
        const QPalette themed = QApplication::palette();
        QVERIFY2(themed.color(QPalette::WindowText).lightness() > themed.color(QPalette::Window).lightness(),
                 "the desktop theme's palette is not dark");
    }
    QVERIFY(ApplicationSetup::apply(m_translator));
    QCOMPARE(DLLSelfRegister(QFile::encodeName(QStringLiteral(ZNDR_CONTROL_LIBRARY))), SelfRegisterStatus::Ok);
    m_home.writeStore("[Zandor]\nRnk(1)=Velmora\n");
    Game game;
    game.form.show();
    game.form.mnuGameStart_Click();
    game.form.Timer2_Timer(); // the first countdown text
    frmOption options;
    QWidget *about = nullptr;
    ModalAnswerer answerer([&](QWidget *window) {
        about = window;
        for (QWidget *control : window->findChildren<QWidget *>()) {
            m_fits.insert(QStringLiteral("about/") + control->objectName(), measure(control));
            m_aboutText.insert(control->objectName(), control->palette().color(QPalette::WindowText));
        }
        m_aboutFace = window->palette().color(QPalette::Window);
        collectTexts(window, m_shownTexts);
        window->close();
    });
    game.form.mnuVersion_Click();
    QVERIFY(about);
    for (QWidget *control : game.form.centralWidget()->findChildren<QWidget *>())
        m_fits.insert(QStringLiteral("Form1/") + control->objectName(), measure(control));
    for (QWidget *control : options.findChildren<QWidget *>())
        m_fits.insert(QStringLiteral("frmOption/") + control->objectName(), measure(control));
    collectTexts(&game.form, m_shownTexts);
    collectTexts(&options, m_shownTexts);
    game.form.Text1->setText(QStringLiteral("000000000"));
    m_password = game.form.Text1->grab().toImage();
}

void TestDesignFace::designFaceIsTheSubstitute()
{
    // Guards against a face with other metrics standing in for the design face.
    QCOMPARE(QFontInfo(QFont(QString::fromUtf8(DesignTable::Face))).family(), QString::fromUtf8(DesignTable::SubstituteFace));
    for (const char *name : {"Form1/Text1", "Form1/Label9", "about/Label2", "about/Label5"})
        QCOMPARE(QFontInfo(m_fits.value(QLatin1String(name)).font).family(), QStringLiteral("Monapo"));
}

void TestDesignFace::everyShownCharacterHasAGlyph()
{
    // The windows' texts, every string the program's sources can show (messages among them),
    // Qt's Japanese button texts and the help file.
    QString texts = m_shownTexts;
    QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    texts += box.button(QMessageBox::Yes)->text() + box.button(QMessageBox::No)->text();
    QInputDialog prompt;
    prompt.show();
    for (QPushButton *button : prompt.findChildren<QPushButton *>())
        texts += button->text();
    prompt.hide();
    const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    for (const char *folder : {"game", "records", "vlver", "platform"}) {
        QDirIterator it(QStringLiteral(ZNDR_SOURCE_DIR "/") + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile source(it.next());
            QVERIFY(source.open(QIODevice::ReadOnly));
            for (const QRegularExpressionMatch &m : literal.globalMatch(QString::fromUtf8(source.readAll())))
                texts += m.captured(1);
        }
    }
    QFile help(QStringLiteral(ZNDR_HELP_FILE));
    QVERIFY(help.open(QIODevice::ReadOnly));
    texts += QString::fromUtf8(help.readAll());
    for (char32_t c = 0x20; c < 0x7F; ++c)
        texts += QString::fromUcs4(&c, 1);

    const QFontMetrics metrics(QFont(QString::fromUtf8(DesignTable::SubstituteFace)));
    QSet<char32_t> seen;
    QString missing;
    for (char32_t c : texts.toUcs4()) {
        if (c < 0x20 || seen.contains(c))
            continue;
        seen.insert(c);
        if (!metrics.inFontUcs4(c))
            missing += QString::fromUcs4(&c, 1);
    }
    qInfo("%lld distinct characters checked", qlonglong(seen.size()));
    QVERIFY(seen.contains(U'ﾊ') && seen.contains(U'？') && seen.contains(U'ヘ'));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no glyph for: ") + missing));
}

void TestDesignFace::textFitsItsDesignBox_data()
{
    QTest::addColumn<QString>("control");
    // Every control that shows a text, with the text it shows once the window is in use.
    const char *const controls[] = {
        "Form1/Text1", "Form1/Command1", "Form1/RnkName", "Form1/Label9", "Form1/Label8", "Form1/Label5", "Form1/Label2",
        "Form1/Label7",
        "frmOption/Frame1", "frmOption/Label1", "frmOption/Option1", "frmOption/Option2", "frmOption/Command1",
        "frmOption/Command2", "about/Label1", "about/Label2", "about/Label4", "about/Label3", "about/Label6",
        "about/Command1",
    };
    for (const char *control : controls)
        QTest::newRow(control) << QString::fromLatin1(control);
}

void TestDesignFace::textFitsItsDesignBox()
{
    // Guards against a face whose wider glyphs cut a text at its box's edge or push it onto a
    // line the box has no room for. Label3 ("Time") and the home-page link size themselves.
    QFETCH(QString, control);
    QVERIFY2(m_fits.contains(control), "no such control");
    const Fit fit = m_fits.value(control);
    QVERIFY(!fit.text.isEmpty());
    QVERIFY2(fit.needed.width() <= fit.box.width() && fit.needed.height() <= fit.box.height(),
             qPrintable(QStringLiteral("%1 needs %2 x %3, its box is %4 x %5")
                            .arg(fit.text)
                            .arg(fit.needed.width())
                            .arg(fit.needed.height())
                            .arg(fit.box.width())
                            .arg(fit.box.height())));
}

void TestDesignFace::passwordInkEndsInsideItsBox()
{
    // The ninth zero was cut at the box's right edge: its ink must end before the last column.
    QVERIFY(!m_password.isNull());
    const QRgb background = qRgb(0, 0, 0);
    int lastInk = -1;
    for (int x = 0; x < m_password.width(); ++x) {
        for (int y = 0; y < m_password.height(); ++y) {
            if (m_password.pixel(x, y) != background)
                lastInk = qMax(lastInk, x);
        }
    }
    qInfo("nine zeros: ink ends at column %d of %d", lastInk, m_password.width());
    QVERIFY(lastInk > m_password.width() / 2);
    QVERIFY(lastInk < m_password.width() - 1);
}

QTEST_MAIN(TestDesignFace)
void TestDesignFace::aboutTextsKeepTheirContrast_data()
{
    QTest::addColumn<QString>("control");
    for (const char *control : {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"})
        QTest::newRow(control) << QString::fromLatin1(control);
}

void TestDesignFace::aboutTextsKeepTheirContrast()
{
    // Guards the fixed text colours (#0000FF, #400040) against a dark face from the desktop's
    // theme: each text keeps the contrast that plain text needs (WCAG AA).
    QFETCH(QString, control);
    QVERIFY(m_aboutText.contains(control) && m_aboutFace.isValid());
    const QColor text = m_aboutText.value(control);
    const double shown = contrast(text, m_aboutFace);
    QVERIFY2(shown >= 4.5, qPrintable(QStringLiteral("%1 on %2: %3:1").arg(text.name(), m_aboutFace.name()).arg(shown, 0, 'f', 2)));
}

#include "test_DesignFace.moc"

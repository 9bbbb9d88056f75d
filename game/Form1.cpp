// SPDX-License-Identifier: MIT
#include "Form1.h"

#include "ClickButton.h"
#include "ComponentLibrary.h"
#include "DesktopWindow.h"
#include "DisplayGroup.h"
#include "DllSelfRegister.h"
#include "Failure.h"
#include "FailureApplication.h"
#include "Form1Design.h"
#include "GameRules.h"
#include "HelpEngine.h"
#include "HidesAfterFrame.h"
#include "IntervalTimer.h"
#include "RecordRules.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "Twips.h"
#include "VersionControl.h"
#include "WaylandTitleBar.h"
#include "frmOption.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

#include <cstdio>
#include <limits>
#include <optional>
#include <unistd.h>

namespace {
void warn(QWidget *parent, const QString &name, const QString &text)
{
    HidesAfterFrame<QMessageBox> box(QMessageBox::Warning, QString::fromUtf8(Form1Design::Design.caption), text,
                                     QMessageBox::Ok, parent);
    box.setObjectName(name);
    DesktopWindow::keepNormal(&box);
    box.exec();
}
}

Form1::Form1()
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                               | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , endProgram([] {
        // Ends at once: no further handler of any window runs.
        std::fflush(nullptr);
        ::_exit(0);
    })
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf8(Form1Design::Design.caption));
    buildControls();
    buildMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    WaylandTitleBar::attach(this);
    // The store copies a damaged file aside before it rewrites it; the player hears where to.
    SettingsStore::keptCopyNotice = [window = QPointer<QWidget>(this)](const QString &text) {
        warn(window, QStringLiteral("keptCopyBox"), text);
    };
    // F1 opens the help topics, as in every desktop program.
    new QShortcut(QKeySequence::HelpContents, this, [this] { dispatchHandler([this] { mnuHelp_Click(); }); });
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(Twips::size(Form1Design::Design.clientWidth, Form1Design::Design.clientHeight));
    setCentralWidget(client);

    Timer1 = new IntervalTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new IntervalTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connect(Timer1, &IntervalTimer::Timer, this, [this] { dispatchHandler([this] { Timer1_Timer(); }); });
    connect(Timer2, &IntervalTimer::Timer, this, [this] { dispatchHandler([this] { Timer2_Timer(); }); });

    const QHash<QString, QWidget *> controls =
        DesignTable::build(client, Form1Design::Design.controls, [](const DesignTable::Control &design, QWidget *parent) {
            return design.kind == DesignTable::Kind::CommandButton ? new ClickButton(parent) : nullptr;
        });
    Text1 = qobject_cast<QLineEdit *>(controls.value(QStringLiteral("Text1")));
    Command1 = qobject_cast<ClickButton *>(controls.value(QStringLiteral("Command1")));
    auto label = [&controls](const char *name) { return qobject_cast<QLabel *>(controls.value(QString::fromLatin1(name))); };
    RnkName = label("RnkName");
    R1 = label("R1"), R2 = label("R2"), R3 = label("R3");
    C1 = label("C1"), C2 = label("C2"), C3 = label("C3");
    T1 = label("T1"), T2 = label("T2");
    Label1 = label("Label1"), Label2 = label("Label2"), Label3 = label("Label3"), Label4 = label("Label4");
    Label5 = label("Label5"), Label7 = label("Label7"), Label8 = label("Label8"), Label9 = label("Label9");

    // Screen readers read the displays by these names; the password box by its heading.
    new DisplayGroup(Label2->text(), {C1, C2, C3}, m_digits, client);
    new DisplayGroup(Label3->text(), {T1, T2}, m_digits, client);
    new DisplayGroup(Label9->text(), {R1, R2, R3}, m_digits, client);
    Text1->setAccessibleName(Label8->text());

    connect(Command1, &ClickButton::MouseUp, this, [this](short button, short shift, int x, int y) {
        dispatchHandler([=, this] { Command1_MouseUp(button, shift, x, y); });
    });
}

void Form1::buildMenu()
{
    // Each item's handler runs under the default failure handling.
    auto on = [this](void (Form1::*handler)()) {
        return [this, handler] { dispatchHandler([this, handler] { (this->*handler)(); }); };
    };
    auto menu = [this](const QString &title) {
        QMenu *menu = new HidesAfterFrame<QMenu>(title, this);
        menuBar()->addMenu(menu);
        return menu;
    };
    mnuGame = menu(QStringLiteral("ｹﾞｰﾑ(&G)"));
    mnuGameStart = mnuGame->addAction(QStringLiteral("ｹﾞｰﾑｽﾀｰﾄ(&G)"), this, on(&Form1::mnuGameStart_Click));
    mnuGameStop = mnuGame->addAction(QStringLiteral("中断(&S)"), this, on(&Form1::mnuGameStop_Click));
    mnuGame->addSeparator(); // b
    mnuEnd = mnuGame->addAction(QStringLiteral("終了(&E)"), this, on(&Form1::mnuEnd_Click));
    mnuOption = menu(QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"));
    mnuSetting = mnuOption->addAction(QStringLiteral("設定(&S)"), this, on(&Form1::mnuSetting_Click));
    mnuHlp = menu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
    mnuHelp = mnuHlp->addAction(QStringLiteral("ﾍﾙﾌﾟ(&H)"), this, on(&Form1::mnuHelp_Click));
    mnuHlp->addSeparator(); // c
    mnuVersion = mnuHlp->addAction(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)"), this, on(&Form1::mnuVersion_Click));
}

QString Form1::programFolderPath(const QString &fileName) const
{
    // Joined as they are: a program in the root folder gives two separators in a row. A folder
    // that cannot be named (not UTF-8) gives no path, not one from the root.
    const QString folder = QCoreApplication::applicationDirPath();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + fileName;
}

void Form1::Form_Load()
{
    try {
        Command1->setEnabled(false);
        mnuGameStop->setEnabled(false);
        m_digits.ShowDigit(C1, 0);
        m_digits.ShowDigit(C2, 0);
        m_digits.ShowDigit(C3, 0);
        m_digits.ShowDigit(T1, 1);
        m_digits.ShowDigit(T2, 0);
        DLLSelfRegister(QFile::encodeName(programFolderPath(Form1Design::ControlLibraryFile)));
        AppName = SettingsKeys::AppName;
        SectionName = SettingsKeys::SectionName;
        const QString record = SettingsStore::GetSetting(AppName, SectionName, SettingsKeys::BestRecord);
        const QString holder = SettingsStore::GetSetting(AppName, SectionName, SettingsKeys::BestRecordHolder);
        Label7->setVisible(false);
        RnkName->setText(holder);
        m_digits.ShowDigits3(R1, R2, R3, record);
    } catch (...) {
        // Start-up ends quietly; the window shows what the steps so far set up.
    }
}

void Form1::centreOnScreen()
{
    QScreen *screen = this->screen();
    if (!screen)
        return;
    // For a top-level window, move() places the outer frame.
    move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, frameGeometry().size(), screen->availableGeometry())
             .topLeft());
}

void Form1::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The window manager's frame extents become known only once the window is mapped; then the
    // window is centred once more, frame and all. Without a window manager there is no frame,
    // and the first centring stands.
    if (!m_centredWithFrame && isVisible() && frameGeometry().size() != size()) {
        m_centredWithFrame = true;
        centreOnScreen();
    }
}

void Form1::closeEvent(QCloseEvent *event)
{
    short cancel = 0;
    dispatchHandler([&] { Form_Unload(cancel); });
    // The ordinary close path never closes the window.
    event->ignore();
}

void Form1::Form_Unload(short &Cancel)
{
    HidesAfterFrame<QMessageBox> box(QMessageBox::Information, Form1Design::ExitTitle, Form1Design::ExitPrompt,
                                     QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("exitQuestion"));
    box.setDefaultButton(QMessageBox::Yes);
    DesktopWindow::keepNormal(&box);
    const bool yes = box.exec() == QMessageBox::Yes;
    Cancel = -1;
    if (yes) {
        Timer1->setInterval(0);
        Timer2->setInterval(0);
        endProgram();
    }
}

void Form1::mnuEnd_Click()
{
    close();
}

void Form1::mnuHelp_Click()
{
    WinHelpA(this, QFile::encodeName(programFolderPath(Form1Design::HelpFile)), HelpCommand::Tab, 0);
}

void Form1::mnuSetting_Click()
{
    frmOption form;
    form.Form_Load();
    DesktopWindow::stayAbove(&form, this);
    form.setWindowModality(Qt::ApplicationModal);
    form.exec();
}

void Form1::mnuVersion_Click()
{
    // Made at first use, once start-up has registered the library of this program's folder:
    // an entry left by another copy is never loaded before that registration corrects it.
    if (!Vers)
        Vers = ComponentLibrary::createControl(VersionControl::ClassId);
    QVariantList args{Form1Design::VersionTitle, Form1Design::VersionText,
                      QVariant::fromValue<qint16>(Form1Design::VersionModal)};
    Vers->invoke(VersionControl::VersionMember, args);
}

void Form1::mnuGameStart_Click()
{
    m_digits.ShowDigit(C1, 0);
    m_digits.ShowDigit(C2, 0);
    m_digits.ShowDigit(C3, 0);
    Timer2->setInterval(Form1Design::OneSecond);
    mnuGameStop->setEnabled(true);
    mnuGameStart->setEnabled(false);
}

void Form1::Timer2_Timer()
{
    StartTicks.addOne();
    if (StartTicks.equals(1)) {
        Label7->setVisible(true);
        Label7->setText(Form1Design::CountdownText3);
    } else if (StartTicks.equals(2)) {
        Label7->setText(Form1Design::CountdownText2);
    } else if (StartTicks.equals(3)) {
        Label7->setText(Form1Design::CountdownText1);
        mnuOption->menuAction()->setEnabled(false);
    } else if (StartTicks.equals(4)) {
        Label7->setText(QString());
        Command1->setEnabled(true);
        Timer1->setInterval(Form1Design::OneSecond);
        StartTicks.reset();
        Timer2->setInterval(0);
    }
}

void Form1::Timer1_Timer()
{
    GameSeconds.addOne();
    for (int second = 1; second <= 9; ++second) {
        if (GameSeconds.equals(second)) {
            if (second == 1)
                m_digits.ShowDigit(T1, 0);
            m_digits.ShowDigit(T2, 10 - second);
            return;
        }
    }
    if (!GameSeconds.equals(10))
        return;

    m_digits.ShowDigit(T1, 0);
    m_digits.ShowDigit(T2, 0);
    // The name prompt builds its window before this one would repaint: the 00 goes first, and
    // out to the display server at once rather than with the prompt's first request.
    T1->parentWidget()->repaint(T1->geometry() | T2->geometry());
    QGuiApplication::sync();
    Command1->setEnabled(false);
    ShowPassword();
    CheckRecord();
    GameSeconds.reset();
    m_digits.ShowDigit(T1, 1);
    m_digits.ShowDigit(T2, 0);
    mnuGameStop->setEnabled(false);
    mnuGameStart->setEnabled(true);
    mnuOption->menuAction()->setEnabled(true);
    Timer1->setInterval(0);
}

void Form1::ShowPassword()
{
    QString text;
    try {
        text = GameRules::octalText(ClickCount);
    } catch (...) {
    }
    try {
        Text1->setText(text);
    } catch (...) {
    }
}

namespace {
// A record that cannot be stored is lost; the player hears of it, with the file and the reason.
void warnRecordNotStored(QWidget *parent, const QString &why)
{
    warn(parent, QStringLiteral("recordNotStoredBox"), QStringLiteral("新記録を保存できませんでした。\n%1").arg(why));
}
}

void Form1::CheckRecord()
{
    // Every step has its own trap: a failing step is skipped and the next one runs.
    auto step = [](auto &&action) {
        try {
            action();
        } catch (...) {
        }
    };

    QString record;
    step([&] { record = SettingsStore::GetSetting(AppName, SectionName, SettingsKeys::BestRecord); });
    bool newRecord = false;
    step([&] { newRecord = RecordRules::isNewRecord(ClickCount.text(), record); });
    if (newRecord) {
        QString name;
        step([&] {
            HidesAfterFrame<QInputDialog> prompt(this);
            prompt.setObjectName(QStringLiteral("recordPrompt"));
            prompt.setWindowTitle(Form1Design::RecordTitle);
            prompt.setLabelText(Form1Design::RecordPrompt);
            prompt.setTextValue(QString());
            DesktopWindow::keepNormal(&prompt);
            // The player's name has no length limit of ours.
            if (auto *entry = prompt.findChild<QLineEdit *>())
                entry->setMaxLength(std::numeric_limits<int>::max());
            if (prompt.exec() == QDialog::Accepted)
                name = prompt.textValue();
        });
        // The name and the record go in one write, the name first, so that no crash can
        // leave a new name beside an old record. Another copy of the game may have stored a
        // higher record since step 1: the write happens only if the count still beats it.
        step([&] {
            const QString count = ClickCount.text();
            try {
                SettingsStore::SaveSettings(AppName, SectionName,
                                            {{SettingsKeys::BestRecordHolder, name}, {SettingsKeys::BestRecord, count}},
                                            SettingsKeys::BestRecord,
                                            [&](const QString &stored) { return RecordRules::isNewRecord(count, stored); });
            } catch (const Failure &failure) {
                warnRecordNotStored(this, failure.message());
            } catch (...) {
                warnRecordNotStored(this, QStringLiteral("設定ファイルに書き込めません。\n%1").arg(SettingsStore::filePath(AppName)));
            }
        });
        std::optional<QString> storedRecord;
        std::optional<QString> storedHolder;
        step([&] { storedRecord = SettingsStore::GetSetting(AppName, SectionName, SettingsKeys::BestRecord); });
        step([&] { storedHolder = SettingsStore::GetSetting(AppName, SectionName, SettingsKeys::BestRecordHolder); });
        if (storedHolder)
            step([&] { RnkName->setText(*storedHolder); });
        if (storedRecord)
            step([&] { m_digits.ShowDigits3(R1, R2, R3, *storedRecord, DigitDisplay::OnError::ResumeNext); });
    }
    ClickCount.reset();
}

void Form1::Command1_MouseUp(short Button, short /*Shift*/, int /*X*/, int /*Y*/)
{
    const QString mouseSet = SettingsStore::GetSetting(AppName, SectionName, SettingsKeys::MouseSet);
    if (Button != GameRules::countingButton(mouseSet))
        return;
    ClickCount.addOne();
    m_digits.ShowDigits3(C1, C2, C3, ClickCount.text());
}

void Form1::mnuGameStop_Click()
{
    ClickCount.reset();
    GameSeconds.reset();
    StartTicks.reset();
    Timer1->setInterval(0);
    Timer2->setInterval(0);
    m_digits.ShowDigit(T1, 1);
    m_digits.ShowDigit(T2, 0);
    m_digits.ShowDigit(C1, 0);
    m_digits.ShowDigit(C2, 0);
    m_digits.ShowDigit(C3, 0);
    mnuGameStart->setEnabled(true);
    mnuGameStop->setEnabled(false);
    mnuOption->menuAction()->setEnabled(true);
    Label7->setVisible(false);
    Label7->setText(QString());
    Command1->setEnabled(false);
}

// SPDX-License-Identifier: MIT
// The main window of the game and its handlers: the handlers are the game.
#pragma once

#include "DigitDisplay.h"
#include "VariantCounter.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class ClickButton;
class IntervalTimer;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;

namespace Component {
class Control;
}

class Form1 : public QMainWindow
{
    Q_OBJECT

public:
    Form1();
    ~Form1() override;

    // Handlers, public so that tests can drive them.
    void Form_Load();
    void Form_Unload(short &Cancel);
    void mnuGameStart_Click();
    void mnuGameStop_Click();
    void mnuEnd_Click();
    void mnuSetting_Click();
    void mnuHelp_Click();
    void mnuVersion_Click();
    void Timer1_Timer();
    void Timer2_Timer();
    void Command1_MouseUp(short Button, short Shift, int X, int Y);

    // How the program ends after a confirmed exit; tests replace it.
    std::function<void()> endProgram;

    // Variables shared by the handlers.
    QString AppName;
    QString SectionName;
    VariantCounter ClickCount;
    VariantCounter GameSeconds;
    VariantCounter StartTicks;

    // Controls.
    QLineEdit *Text1 = nullptr;
    ClickButton *Command1 = nullptr;
    QLabel *RnkName = nullptr;
    QLabel *R1 = nullptr, *R2 = nullptr, *R3 = nullptr;
    QLabel *C1 = nullptr, *C2 = nullptr, *C3 = nullptr;
    QLabel *T1 = nullptr, *T2 = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QLabel *Label7 = nullptr, *Label8 = nullptr, *Label9 = nullptr;
    IntervalTimer *Timer1 = nullptr;
    IntervalTimer *Timer2 = nullptr;
    QMenu *mnuGame = nullptr, *mnuOption = nullptr, *mnuHlp = nullptr;
    QAction *mnuGameStart = nullptr, *mnuGameStop = nullptr, *mnuEnd = nullptr;
    QAction *mnuSetting = nullptr, *mnuHelp = nullptr, *mnuVersion = nullptr;

    const DigitDisplay &digits() const { return m_digits; }
    // Whether the version-information control exists yet.
    bool hasVersionControl() const { return bool(Vers); }

    // Centres the window, its frame included, on its screen.
    void centreOnScreen();

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void buildControls();
    void buildMenu();
    void CheckRecord();
    void ShowPassword();
    QString programFolderPath(const QString &fileName) const;

    DigitDisplay m_digits;
    std::unique_ptr<Component::Control> Vers;
    bool m_centredWithFrame = false;
};

// SPDX-License-Identifier: MIT
// The options window: which mouse button counts on the big button.
#pragma once

#include "HidesAfterFrame.h"

#include <QDialog>

class QPushButton;
class QRadioButton;

class frmOption : public HidesAfterFrame<QDialog>
{
    Q_OBJECT

public:
    frmOption();

    // Handlers, public so that tests can drive them.
    void Form_Load();
    void Command1_Click();
    void Command2_Click();

    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString AppName;
    QString SectionName;
};

// SPDX-License-Identifier: MIT
// The help engine's topics window: its first tab lists the topics of one help file.
#pragma once

#include "HidesAfterFrame.h"

#include <QWidget>

class HelpFile;
class QTabWidget;

class HelpWindow : public HidesAfterFrame<QWidget>
{
    Q_OBJECT

public:
    HelpWindow(const QString &path, const HelpFile &help);

    QString path() const { return m_path; }
    void showTab(int index);

private:
    QString m_path;
    QTabWidget *m_tabs;
};

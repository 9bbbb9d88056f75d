// SPDX-License-Identifier: MIT
// The help engine's topics window: its first tab lists the topics of one help file.
#pragma once

#include "HelpFile.h"

#include <QWidget>

class QListWidget;
class QTabWidget;
class QTextBrowser;

class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    HelpWindow(const QString &path, const HelpFile &help);

    QString path() const { return m_path; }
    void showTab(int index);

private:
    void showTopic(int row);

    QString m_path;
    HelpFile m_help;
    QTabWidget *m_tabs;
    QListWidget *m_topics;
    QTextBrowser *m_text;
};

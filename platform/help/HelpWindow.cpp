// SPDX-License-Identifier: MIT
#include "HelpWindow.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

HelpWindow::HelpWindow(const QString &path, const HelpFile &help)
    : QWidget(nullptr, Qt::Window)
    , m_path(path)
    , m_help(help)
    , m_tabs(new QTabWidget(this))
    , m_topics(new QListWidget)
    , m_text(new QTextBrowser)
{
    setObjectName(QStringLiteral("helpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = help.title.isEmpty() ? QStringLiteral("ヘルプ") : help.title;
    setWindowTitle(QStringLiteral("ヘルプ トピック: %1").arg(title));

    auto *contents = new QWidget;
    auto *row = new QHBoxLayout(contents);
    row->addWidget(m_topics, 1);
    row->addWidget(m_text, 2);
    m_tabs->addTab(contents, QStringLiteral("目次(&C)"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    for (const HelpTopic &topic : help.topics)
        m_topics->addItem(topic.heading);
    connect(m_topics, &QListWidget::currentRowChanged, this, &HelpWindow::showTopic);
    m_topics->setCurrentRow(0);
    resize(560, 380);
}

void HelpWindow::showTab(int index)
{
    m_tabs->setCurrentIndex(index >= 0 && index < m_tabs->count() ? index : 0);
}

void HelpWindow::showTopic(int row)
{
    if (row < 0 || row >= m_help.topics.size())
        return;
    m_text->setPlainText(m_help.topics.at(row).body);
}

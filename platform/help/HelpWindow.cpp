// SPDX-License-Identifier: MIT
#include "HelpWindow.h"

#include "HelpFile.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

// Builds a window whose one tab pairs a list of topic headings with a text pane. Choosing a
// heading shows the body stored in its list item, so the window does not need the HelpFile after
// construction.
HelpWindow::HelpWindow(const QString &path, const HelpFile &help)
    : HidesAfterFrame(nullptr, Qt::Window)
    , m_path(path)
    , m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("helpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QString title = help.title.isEmpty() ? QStringLiteral("ヘルプ") : help.title;
    setWindowTitle(QStringLiteral("ヘルプ トピック: %1").arg(title));

    auto *contents = new QWidget;
    auto *row = new QHBoxLayout(contents);
    auto *topics = new QListWidget;
    auto *text = new QTextBrowser;
    row->addWidget(topics, 1);
    row->addWidget(text, 2);
    m_tabs->addTab(contents, QStringLiteral("目次(&C)"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    // Each item carries its topic's body.
    for (const HelpTopic &topic : help.topics) {
        auto *item = new QListWidgetItem(topic.heading, topics);
        item->setData(Qt::UserRole, topic.body);
    }
    connect(topics, &QListWidget::currentItemChanged, text, [text](QListWidgetItem *item) {
        if (item)
            text->setPlainText(item->data(Qt::UserRole).toString());
    });
    // Comes after the connect, so that the change signal fills the pane with the first topic at
    // once.
    topics->setCurrentRow(0);
    resize(560, 380);
}

void HelpWindow::showTab(int index)
{
    // An index outside the tabs falls back to the first: with one tab, both 3 and -1 show tab 0.
    m_tabs->setCurrentIndex(index >= 0 && index < m_tabs->count() ? index : 0);
}

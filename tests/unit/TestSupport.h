// SPDX-License-Identifier: MIT
// Test helpers: a private settings folder, and answering the next modal dialog.
#pragma once

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <functional>

// Points HOME and XDG_CONFIG_HOME at a fresh folder for as long as it lives.
class TempHome
{
public:
    TempHome()
    {
        m_oldHome = qgetenv("HOME");
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", configPath().toLocal8Bit());
        QDir().mkpath(configPath());
    }
    ~TempHome()
    {
        qputenv("HOME", m_oldHome);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    QString path() const { return m_dir.path(); }
    QString configPath() const { return m_dir.path() + QStringLiteral("/config"); }
    QString storePath() const { return configPath() + QStringLiteral("/Velmora.ini"); }

    void writeStore(const QByteArray &content) const
    {
        QFile file(storePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
};

// Runs answer on every modal dialog that opens; counts how many it answered.
class ModalAnswerer
{
public:
    explicit ModalAnswerer(std::function<void(QWidget *)> answer)
        : m_answer(std::move(answer))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Dialogs opened one after another on the stack may share an address, so each
            // is marked rather than remembered by pointer.
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal->isVisible() && !modal->property("zndrAnswered").toBool()) {
                modal->setProperty("zndrAnswered", true);
                ++m_answered;
                m_titles.append(modal->windowTitle());
                m_answer(modal);
            }
        });
        m_timer.start();
    }
    int answered() const { return m_answered; }
    QStringList titles() const { return m_titles; }

private:
    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
    int m_answered = 0;
    QStringList m_titles;
};

// SPDX-License-Identifier: MIT
// The toolkit's floor: the least a Qt Widgets program does to show a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(537, 232);
    window.show();
    return app.exec();
}

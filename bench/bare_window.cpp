// The smallest Qt Widgets program that shows one empty window and ends: the
// floor that the program's own start-up is compared against.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(341, 228);
    window.show();
    QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plenar"));
    QApplication::setOrganizationName(QStringLiteral("Plenar"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Untitled - Plenar"));
    window.resize(900, 640);
    window.show();
    return app.exec();
}

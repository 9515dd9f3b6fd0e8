#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quor"));
    QApplication::setApplicationName(QStringLiteral("Quor"));
    MainWindow window;
    window.show();
    return application.exec();
}

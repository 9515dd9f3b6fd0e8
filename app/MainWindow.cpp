/*
 * Gives the main window its title and an 800 by 600 starting size.
 */
#include "app/MainWindow.h"

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Quor"));
    resize(800, 600);
}

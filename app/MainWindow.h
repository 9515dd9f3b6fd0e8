#pragma once

#include <QMainWindow>

// The application's main window until the chart of accounts takes its place.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
};

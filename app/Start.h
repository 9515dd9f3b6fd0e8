#pragma once

#include <QString>

class Launcher;

// Runs the start-up once, when the application starts: the operating-system
// gate, the book's creation or version check, the shared data and the first
// window. Main thread only.
class Start {
public:
    explicit Start(Launcher* launcher = nullptr) : launcher_(launcher) {}

    Launcher* launcher() const { return launcher_; }
    void setLauncher(Launcher* launcher) { launcher_ = launcher; }

    // The operating-system gate, then the start-up sequence. False when the
    // application is to terminate without running.
    bool awakeFromNib();
    // The start-up sequence: the book (a fresh default book when there is no
    // connection, else the version check with its upgrade question), the
    // list of drivers, the shared data, then the first window. False when the
    // user chose to quit instead of upgrading the book.
    bool runTasksOnSuccessfulLogin();

    // The gate guards the one operating system the application was made for;
    // it does not apply on any other.
    static bool systemGateApplies();
    // The number of a version text such as "Version 10.15.7 (Build 19H2)":
    // the second blank-separated word's first two point-separated parts run
    // together (1015); 0 when there is no such word or it reads as no number.
    static int systemVersionNumber(const QString& versionText);
    // True for version 10.15; otherwise the refusal alert comes up and false.
    static bool passSystemGate(const QString& versionText);

private:
    Launcher* launcher_;
};

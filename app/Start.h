#pragma once

#include <QString>

#include <optional>

class Launcher;
class RVDataModeller;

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
    // The start-up sequence: the book (the default book when there is no
    // connection, else the version test: an older book is offered the
    // upgrade; a newer one, a file that is no book, is damaged, cannot be
    // read or cannot be written, and a book whose upgrade failed, are refused
    // with Quit or the default book), the list of drivers, the shared data,
    // then the first window. A connection that failed is announced on that
    // window, with the reason and the default book open in its place. With no
    // book at all (the default book cannot be made) the one window is the
    // preferences on its connection tab, saying why, and no window that needs
    // a book opens until the user switches to one. False when the user chose
    // to quit.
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

    // A connection of the settings that could not be made: the book as the
    // user knows it, and why.
    struct FailedConnection {
        QString name;
        QString reason;
    };

private:
    enum class Outcome { Open, Quit, OpenDefaultBook, NoBook };
    // The book of the settings examined before anything writes into it. A
    // connection that fails, other than to the default book, is left in
    // *failed.
    Outcome examineBookOfSettings(std::optional<FailedConnection>* failed);
    // The upgrade the user asked for; a failure is refused like a damaged book.
    Outcome upgrade(RVDataModeller& modeller, const QString& name, bool defaultBookOffered);
    // The default book in place of the settings' book; one that was already
    // there is examined like any other. NoBook, with the reason in
    // *noBookReason, when it cannot be made or opened.
    Outcome openDefaultBook(QString* noBookReason);

    Launcher* launcher_;
};

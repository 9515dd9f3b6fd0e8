#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace platform {

// Asks the user where to save a file: a message, the prompt of the confirming
// button, the folder it starts in, the proposed file name, the file types
// allowed (they may change while the panel is up, and the proposed name's
// extension follows them) and an accessory widget shown in the panel (a widget
// of a window file, lent to the panel while it is up and given back hidden).
// It runs application-modal (runModal) or as a sheet on a window; the answer
// is OK (1) or Cancel (0), and after OK directory() and nameFieldStringValue()
// hold the user's choice.
//
// A chosen file that exists is replaced only when the user confirms it: the
// dialog asks before it closes. Tests answer panels through
// TestResponder<SavePanel>: the responder may choose with setDirectory() and
// setNameFieldStringValue() before answering OK; a choice that names an
// existing file is then asked about in an Alert ("Cancel", "Replace"), and
// the panel answers Cancel unless it is replaced.
class SavePanel : public QObject {
    Q_OBJECT

public:
    enum Response { Cancel = 0, OK = 1 };

    // What the user saw when the panel came up.
    struct Shown {
        QString message;
        QString prompt;
        QString directory;
        QString nameFieldStringValue;
        QStringList allowedFileTypes;
        QString accessoryView; // its objectName; empty without one
        QString sheetWindowTitle; // empty for a modal panel
        bool asSheet = false;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    static constexpr int unansweredResponse = Cancel;
    static constexpr const char* kindName = "save panel";

    explicit SavePanel(QObject* parent = nullptr);
    ~SavePanel() override;

    QString message() const { return message_; }
    void setMessage(const QString& message) { message_ = message; }
    // The confirming button's title ("Save" by default).
    QString prompt() const { return prompt_; }
    void setPrompt(const QString& prompt) { prompt_ = prompt; }
    // The folder shown (an absolute path).
    QString directory() const { return directory_; }
    void setDirectory(const QString& directory);
    // The file name: the name given, with the first allowed type as its
    // extension unless it already ends in an allowed one.
    QString nameFieldStringValue() const;
    void setNameFieldStringValue(const QString& name) { name_ = name; }
    // Extensions without the point ("csv"); empty allows every file. Changing
    // them turns a name ending in a formerly allowed extension to the first new one.
    QStringList allowedFileTypes() const { return allowedFileTypes_; }
    void setAllowedFileTypes(const QStringList& types);
    QWidget* accessoryView() const { return accessory_; }
    void setAccessoryView(QWidget* accessory) { accessory_ = accessory; }

    // The chosen file: directory() joined with nameFieldStringValue().
    virtual QString url() const;

    int runModal();
    // Brings the panel up as a sheet on `window` (application-modal without a
    // window) and returns at once; `completion` gets the answer, unless the
    // window is gone by then.
    void beginSheetModalForWindow(QWidget* window, std::function<void(int)> completion);
    // Takes the panel down while it is up, answering Cancel.
    void cancel();

    Shown shown() const;

protected:
    // The installed test responder's answer, if any (each panel class has
    // its own); see TestResponder::respondToModal for a modal run.
    virtual std::optional<int> respondForTest(bool modal);
    // Sets the dialog up from the panel, and reads the user's choice back.
    virtual void configure(QFileDialog& dialog) const;
    virtual void takeChoice(const QFileDialog& dialog);

private:
    QFileDialog* makeDialog(QWidget* parent);
    void finish(QFileDialog& dialog, int result);
    void updateDialogFileTypes();

    QString message_;
    QString prompt_;
    QString directory_;
    QString name_;
    QStringList allowedFileTypes_;
    QPointer<QWidget> accessory_;
    QPointer<QFileDialog> dialog_;         // while up for real
    QPointer<QWidget> accessoryHome_;      // the accessory's parent while it is lent
    QWidget* sheetWindow_ = nullptr;       // while coming up as a sheet
};

} // namespace platform

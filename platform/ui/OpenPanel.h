#pragma once

#include "platform/ui/SavePanel.h"

namespace platform {

// Asks the user for files or folders to open: a save panel (message, prompt,
// start folder, allowed types, accessory widget) that chooses existing files,
// folders, or several of them. After OK urls() holds the choice.
//
// Tests answer it through TestResponder<OpenPanel>, choosing with setUrls().
class OpenPanel : public SavePanel {
    Q_OBJECT

public:
    static constexpr const char* kindName = "open panel";

    explicit OpenPanel(QObject* parent = nullptr);

    bool canChooseFiles() const { return canChooseFiles_; }
    void setCanChooseFiles(bool can) { canChooseFiles_ = can; }
    bool canChooseDirectories() const { return canChooseDirectories_; }
    void setCanChooseDirectories(bool can) { canChooseDirectories_ = can; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }

    // The chosen paths, absolute; the first one is url().
    QStringList urls() const { return urls_; }
    void setUrls(const QStringList& paths);
    QString url() const override { return urls_.value(0); }

protected:
    std::optional<int> respondForTest(bool modal) override;
    void configure(QFileDialog& dialog) const override;
    void takeChoice(const QFileDialog& dialog) override;

private:
    bool canChooseFiles_ = true;
    bool canChooseDirectories_ = false;
    bool allowsMultipleSelection_ = false;
    QStringList urls_;
};

} // namespace platform

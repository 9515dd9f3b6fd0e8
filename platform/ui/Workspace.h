#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// Hands documents and web addresses to the user's desktop: openURL opens an
// address in the user's web browser.
//
// Tests answer through TestResponder<Workspace>, which records every address
// asked for instead of opening a browser.
class Workspace {
public:
    // What was asked of the desktop.
    struct Shown {
        QUrl url;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    // A responder's answer: whether the address was opened.
    enum Response { NotOpened = 0, Opened = 1 };
    static constexpr int unansweredResponse = Opened;
    static constexpr const char* kindName = "open-address request";

    // Whether the desktop took the address.
    static bool openURL(const QUrl& url);

    Shown shown() const { return {url_}; }

private:
    explicit Workspace(const QUrl& url) : url_(url) {}

    QUrl url_;
};

} // namespace platform

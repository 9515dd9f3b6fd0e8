/*
 * Opens an address through the desktop unless a test responder answers first, whose answer Opened
 * counts as success.
 */
#include "platform/ui/Workspace.h"

#include "platform/ui/TestResponder.h"

#include <QDesktopServices>

namespace platform {

bool Workspace::openURL(const QUrl& url)
{
    Workspace request(url);
    if (const std::optional<int> answer = TestResponder<Workspace>::respond(request))
        return *answer == Opened;
    return QDesktopServices::openUrl(url);
}

} // namespace platform

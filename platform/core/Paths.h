#pragma once

#include <QString>

namespace platform {

// The folders the system reads and writes.
class Paths {
public:
    // The user's Documents folder (XDG), else "$HOME/Documents".
    static QString documentsFolder();
    // The application's own data folder ("<XDG data folder>/Quor"), created
    // when missing.
    static QString applicationDataFolder();
    // The root of the application's resources, compiled into the binary as Qt
    // resources: resourceFolder() + "/QuorSchema/dbStructure" opens with QFile.
    static QString resourceFolder();
};

} // namespace platform

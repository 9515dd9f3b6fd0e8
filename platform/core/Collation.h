#pragma once

#include <QString>

namespace platform {

// The order of texts in the user's language (ICU's collation for the user's
// current locale), letter case aside: "Catering services" comes before
// "CREDIT NOTE", and "apple" and "Apple" are equal. Accents still count.
// Every sort of rows the user sees compares its texts here.
class Collation {
public:
    // -1, 0 or 1. Safe on any thread.
    static int compare(const QString& a, const QString& b);
};

} // namespace platform

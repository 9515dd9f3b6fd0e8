#pragma once

#include "datakit/RVMutableOrderedDictionary.h"

#include <functional>

namespace platform {
class WindowController;
}

// How the windows below the vouchers (the account window, the reports) open
// voucher windows without including them: the vouchers part installs its two
// openers when the program starts. Main thread only.
class VoucherOpener {
public:
    // Brings the window of a stored voucher (a row with its vouKey) forward,
    // or opens it.
    using ShowVoucher = std::function<void(const Record& row)>;
    // Opens a new voucher made from `seed` in the editor of its journal
    // (vouJournalType); null when no editor serves that journal.
    using OpenNewVoucher = std::function<platform::WindowController*(const Record& seed)>;

    static void install(ShowVoucher showVoucher, OpenNewVoucher openNewVoucher);

    // Nothing happens, and null is returned, while no opener is installed.
    static void showVoucher(const Record& row);
    static platform::WindowController* openNewVoucher(const Record& seed);
};

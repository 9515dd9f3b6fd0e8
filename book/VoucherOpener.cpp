#include "book/VoucherOpener.h"

namespace {

struct Openers {
    VoucherOpener::ShowVoucher showVoucher;
    VoucherOpener::OpenNewVoucher openNewVoucher;
};

// A function-local object, so that an installation made while the program's
// statics are set up finds it ready.
Openers& openers()
{
    static Openers installed;
    return installed;
}

} // namespace

void VoucherOpener::install(ShowVoucher showVoucher, OpenNewVoucher openNewVoucher)
{
    openers() = {std::move(showVoucher), std::move(openNewVoucher)};
}

void VoucherOpener::showVoucher(const Record& row)
{
    if (openers().showVoucher)
        openers().showVoucher(row);
}

platform::WindowController* VoucherOpener::openNewVoucher(const Record& seed)
{
    return openers().openNewVoucher ? openers().openNewVoucher(seed) : nullptr;
}

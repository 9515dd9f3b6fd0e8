/*
 * Splits an address at carriage returns into its lines.
 */
#include "printing/StatementAddress.h"

QStringList statementAddressLines(const QString& address)
{
    // Without this, split would return one empty line.
    if (address.isEmpty())
        return {};
    return address.split(QLatin1Char('\r'));
}

#pragma once

#include <QString>
#include <QStringList>

// The lines of a statement's address block: the account title and its
// address lines, separated by carriage returns. Every piece counts, an empty
// one after a final carriage return too; an empty text is no address and has
// no lines.
QStringList statementAddressLines(const QString& address);

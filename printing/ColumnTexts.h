#pragma once

#include <QHash>
#include <QString>

// Texts keyed by column identifier, as a list window hands them to printing
// and export: the totals as its total fields show them (already formatted,
// never numbers), the labels printed in the totals row, the labels printed
// under the totals.
using ColumnTexts = QHash<QString, QString>;

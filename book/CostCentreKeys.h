#pragma once

#include <QString>

// The cost centres of the book: rows of act_costcentre, keyed by code. A
// voucher names its cost centre by this code (`vouCostCentre1`); the lists of
// the windows offer the codes of level 1.
namespace CostCentreKeys {

inline const QString costCentresTable = QStringLiteral("act_costcentre");

inline const QString code = QStringLiteral("code");
inline const QString description = QStringLiteral("description");
inline const QString costCentre = QStringLiteral("costcentre");
inline const QString centreLevel = QStringLiteral("centrelevel");

} // namespace CostCentreKeys

/*
 * Translates English text through Qt's translator under the context "Quor".
 */
#include "platform/core/Localization.h"

#include <QCoreApplication>

QString L(const char* englishText)
{
    return QCoreApplication::translate("Quor", englishText);
}

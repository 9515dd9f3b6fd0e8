/*
 * Builds each ageing bucket's localized label, keyed by its key.
 */
#include "printing/AgeingBuckets.h"

#include "platform/core/Localization.h"

ColumnTexts ageingLabels()
{
    ColumnTexts labels;
    for (const AgeingBucket& bucket : ageingBuckets)
        labels.insert(QString::fromLatin1(bucket.key), L(bucket.label));
    return labels;
}

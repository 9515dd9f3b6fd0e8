#pragma once

#include "printing/ColumnTexts.h"

#include <array>

// The eight ageing totals of a statement or aging report, oldest last, with
// the English text of the label printed and exported under each. The keys
// name the decimal sums of an ageing and the entries of the totals and labels
// handed to the statement's print and export.
struct AgeingBucket {
    const char* key;
    const char* label;
};

inline constexpr std::array<AgeingBucket, 8> ageingBuckets{{
    {"sumDaysCurrent", "Current"},
    {"sumDaysExceed30", "> 30 Days"},
    {"sumDaysExceed60", "> 60 Days"},
    {"sumDaysExceed90", "> 90 Days"},
    {"sumDaysExceed120", "> 120 Days"},
    {"sumDaysExceed180", "> 180 Days"},
    {"sumDaysExceed360", "> 360 Days"},
    {"sumDue", "Total Due"},
}};

// The localized labels keyed by ageing key.
ColumnTexts ageingLabels();

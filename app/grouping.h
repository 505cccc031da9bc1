#pragma once

#include <QString>

class QSpinBox;

#include <cstdint>

namespace tavrel {

// A whole number with its digits grouped in threes by no-break spaces, as every figure for people
// is (simbridge/digit_groups.h): "1 234 567", "-12 000".
QString groupThousands(std::int64_t value);

// value rounded to decimals places (at most 3), its whole part grouped as above and the fraction
// after the locale's separator; trailing zeros of the fraction are dropped.
QString groupDecimal(double value, int decimals, const QString& separator);

// Shows box's number grouped as above: the locale's own separator would read "1,000,000".
void groupLikeFigures(QSpinBox& box);

}  // namespace tavrel

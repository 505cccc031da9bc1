/*
 * Turns numbers into text with grouped digits; groupDecimal rounds to a scaled whole number,
 * splits that, and leaves the whole part to groupThousands.
 */
#include "app/grouping.h"

#include <algorithm>
#include <cmath>

namespace tavrel {

QString groupThousands(std::int64_t value) {
    // Through the unsigned magnitude, so that the most negative value has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    QString digits = QString::number(magnitude);
    // Goes from the right, so an insertion does not shift the positions still to come: 1234567
    // gets blanks at 4, then at 1.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString groupDecimal(double value, int decimals, const QString& separator) {
    if (!std::isfinite(value))
        return QStringLiteral("—");
    decimals = std::clamp(decimals, 0, 3);
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::round(std::abs(value) * scale);
    const auto whole = static_cast<std::int64_t>(std::floor(scaled / scale));
    auto fraction = static_cast<std::int64_t>(scaled - static_cast<double>(whole) * scale);
    QString text = groupThousands(whole);
    // The sign is decided after rounding, so -0.004 at two places gives 0, not -0.
    if (value < 0 && scaled != 0)
        text.prepend(QLatin1Char('-'));
    if (fraction != 0) {
        // Padding keeps leading zeros: 1.05 at two places leaves fraction 5, shown as 05.
        QString digits = QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += separator + digits;
    }
    return text;
}

}  // namespace tavrel

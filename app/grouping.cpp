/*
 * Turns numbers into text for people, with groupDecimal() building on groupThousands() for the
 * whole part.
 */
#include "app/grouping.h"

#include <QLocale>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

#include "simbridge/digit_groups.h"

namespace tavrel {

QString groupThousands(std::int64_t value) {
    return QString::fromStdString(groupedInteger(value));
}

QString groupDecimal(double value, int decimals, const QString& separator) {
    if (!std::isfinite(value))
        return QStringLiteral("—");
    decimals = std::clamp(decimals, 0, 3);
    const double scale = std::pow(10.0, decimals);
    // Rounding comes before the split, so a carry reaches the whole part: 9.96 to one place
    // becomes 100 tenths, hence 10 with no fraction.
    const double scaled = std::round(std::abs(value) * scale);
    const auto whole = static_cast<std::int64_t>(std::floor(scaled / scale));
    auto fraction = static_cast<std::int64_t>(scaled - static_cast<double>(whole) * scale);
    QString text = groupThousands(whole);
    // A value that rounds to zero gets no minus: -0.04 to one place reads "0".
    if (value < 0 && scaled != 0)
        text.prepend(QLatin1Char('-'));
    if (fraction != 0) {
        // Restores leading zeros: 2.05 to two places has the fraction 5, written "05".
        QString digits = QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += separator + digits;
    }
    return text;
}

void groupLikeFigures(QSpinBox& box) {
    // Russian groups its digits with the no-break space, the figures' own separator.
    box.setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    box.setGroupSeparatorShown(true);
}

}  // namespace tavrel

#pragma once

#include <QChar>
#include <QRegularExpression>
#include <QString>

namespace tavrel::fixtures {

// text with each space between two groups of a number's digits ("1 500 000") made the no-break
// space that every number for people is grouped with, so that an expected text reads as it shows.
inline QString grouped(QString text) {
    static const QRegularExpression groupSpace(QStringLiteral("(\\d) (?=\\d{3}(\\D|$))"));
    return text.replace(groupSpace, QStringLiteral("\\1") + QChar(0x00A0));
}

}  // namespace tavrel::fixtures

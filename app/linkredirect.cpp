#include "app/linkredirect.h"

namespace tavrel {

QString replaceAll(const QString& source, const QString& find, const QString& replacement) {
    if (find.isEmpty())
        return source;
    QString result;
    qsizetype from = 0;
    for (qsizetype at = source.indexOf(find, from, Qt::CaseSensitive); at >= 0;
         at = source.indexOf(find, from, Qt::CaseSensitive)) {
        result += QStringView(source).mid(from, at - from);
        result += replacement;
        from = at + find.size();
    }
    result += QStringView(source).mid(from);
    return result;
}

bool LinkPrefixes::opensOffline(const QString& address) const {
    // The letter case of a scheme does not change where an address leads; the host that follows
    // it must be the offline simulator's, character for character.
    for (const QLatin1String scheme : {QLatin1String("http://"), QLatin1String("https://")}) {
        if (address.startsWith(scheme, Qt::CaseInsensitive))
            return QStringView(address).mid(scheme.size()).startsWith(to, Qt::CaseSensitive);
    }
    return false;
}

std::optional<QString> LinkPrefixes::rewrite(const QString& text) const {
    QString rewritten = replaceAll(text, from, to);
    if (rewritten == text || !opensOffline(rewritten))
        return std::nullopt;
    return rewritten;
}

}  // namespace tavrel

/*
 * Rewrites link text by plain substring replacement and offers the result only if it changed and
 * is a web address.
 */
#include "browser/linkredirect.h"

QString replaceAll(const QString& source, const QString& find, const QString& replacement) {
    // An empty find would match at from every time without advancing it, and the loop would never
    // end.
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

bool isWebAddress(const QString& text) {
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

std::optional<QString> LinkPrefixes::rewrite(const QString& text) const {
    QString rewritten = replaceAll(text, from, to);
    // While from is empty, replaceAll returns the text unchanged, so this gives nullopt.
    if (rewritten == text || !isWebAddress(rewritten))
        return std::nullopt;
    return rewritten;
}

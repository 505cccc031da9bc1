#include "app/linkredirect.h"

#include <QHostAddress>
#include <QStringList>
#include <QUrl>

#include <array>

#include "simbridge/page_query.h"
#include "simbridge/params.h"

namespace tavrel {

namespace {

const QString kOnlinePath = QStringLiteral("/fleetsim/?");
const QString kOfflinePath = QStringLiteral("/simoffline/?");
// The items an offline simulator address gets from the handshake of the start that made it.
constexpr std::array<QLatin1StringView, 4> kHandshakeItems{
    QLatin1StringView("qqq"), QLatin1StringView("version"), QLatin1StringView("random"),
    QLatin1StringView("checksum")};

// The length of the "http://" or "https://" that text starts with, in any letter case; 0 for
// neither.
qsizetype schemeLength(QStringView text) {
    for (const QLatin1StringView scheme :
         {QLatin1StringView("http://"), QLatin1StringView("https://")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive))
            return scheme.size();
    }
    return 0;
}

// The part of an address between its scheme and its path, query or fragment.
QStringView authorityOf(QStringView text, qsizetype scheme) {
    qsizetype end = scheme;
    while (end < text.size() && text[end] != u'/' && text[end] != u'?' && text[end] != u'#')
        ++end;
    return text.mid(scheme, end - scheme);
}

bool isPort(QStringView digits) {
    if (digits.isEmpty() || digits.size() > 5)
        return false;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return digits.toUInt() <= 65535;
}

// "host[:port]" with the host a loopback address or "localhost"; no user name in front.
bool isLoopbackAuthority(QStringView authority) {
    QStringView host = authority;
    QStringView port;
    if (host.startsWith(u'[')) {
        const qsizetype close = host.indexOf(u']');
        if (close < 0)
            return false;
        const QStringView rest = host.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':'))
            return false;
        port = rest.mid(1);
        host = host.mid(1, close - 1);
        if (!rest.isEmpty() && !isPort(port))
            return false;
    } else if (const qsizetype colon = host.lastIndexOf(u':'); colon >= 0) {
        port = host.mid(colon + 1);
        host = host.left(colon);
        if (!isPort(port))
            return false;
    }
    if (host.compare(QLatin1StringView("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host.toString()) && address.isLoopback();
}

// The query of an offline simulator address without the items of the handshake that made it.
QString withoutHandshake(QStringView query) {
    QStringList kept;
    for (const QStringView item : query.split(u'&', Qt::SkipEmptyParts)) {
        const QStringView name = item.left(item.indexOf(u'='));
        bool handshake = false;
        for (const QLatin1StringView known : kHandshakeItems)
            handshake = handshake || name.compare(known, Qt::CaseInsensitive) == 0;
        if (!handshake)
            kept << item.toString();
    }
    return kept.join(u'&');
}

}  // namespace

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

QString addressHost(const QString& text) {
    const qsizetype scheme = schemeLength(text);
    if (scheme == 0)
        return {};
    const QStringView authority = authorityOf(text, scheme);
    return authority.mid(authority.lastIndexOf(u'@') + 1).toString();
}

bool LinkPrefixes::opensOffline(const QString& address) const {
    // The letter case of a scheme does not change where an address leads; the host that follows
    // it must be the offline simulator's, character for character.
    const qsizetype scheme = schemeLength(address);
    return scheme > 0 && QStringView(address).mid(scheme).startsWith(to, Qt::CaseSensitive);
}

QString LinkPrefixes::onThisSite(const QString& text) const {
    const qsizetype scheme = schemeLength(text);
    if (scheme == 0 || !from.endsWith(kOnlinePath))
        return text;
    const QStringView authority = authorityOf(text, scheme);
    if (!isLoopbackAuthority(authority))
        return text;
    const QStringView path = QStringView(text).mid(scheme + authority.size());
    QString query;
    if (path.startsWith(kOnlinePath))
        query = path.mid(kOnlinePath.size()).toString();
    else if (path.startsWith(kOfflinePath))
        query = withoutHandshake(path.mid(kOfflinePath.size()));
    else
        return text;
    return text.left(scheme) + from + query;
}

std::optional<QString> LinkPrefixes::rewrite(const QString& text) const {
    const QString link = standIn ? onThisSite(text) : text;
    QString rewritten = replaceAll(link, from, to);
    if (rewritten == link || !opensOffline(rewritten))
        return std::nullopt;
    return rewritten;
}

LinkRefusal LinkPrefixes::refusal(const QString& text) const {
    if (from.isEmpty() || to.isEmpty())
        return LinkRefusal::NotReady;
    if (text.isEmpty())
        return LinkRefusal::Empty;
    const QString host = addressHost(text);
    if (host.isEmpty())
        return LinkRefusal::NotAnAddress;
    const bool siteHost =
        from.startsWith(host + u'/', Qt::CaseInsensitive) || (standIn && isLoopbackAuthority(host));
    return siteHost ? LinkRefusal::NotTheSimulator : LinkRefusal::OtherSite;
}

std::optional<QString> LinkPrefixes::shortened(const QString& address) const {
    if (!standIn)
        return std::nullopt;
    // What the browser sends in the request line: the path and the query, percent-encoded.
    const QByteArray target =
        QUrl(address).toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.size() <= kLongestStandInTarget)
        return std::nullopt;
    ParamList params;
    params.replace(splitParams(address.toStdString(), "&"));
    if (isSimulationRequest(params))
        return std::nullopt;
    return QString::fromStdString(reopenAddress(to.toStdString(), readSetup(params)));
}

}  // namespace tavrel

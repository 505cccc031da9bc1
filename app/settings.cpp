/*
 * Gathers the hosts and handshake secrets from the environment and keeps one port number in
 * QSettings. fromEnvironment() reads one snapshot of the environment, and hostFrom() and
 * secretFrom() supply the fallback where a value is missing or empty.
 */
#include "app/settings.h"

#include <QProcessEnvironment>
#include <QSettings>

namespace tavrel {

namespace {

// Built-in secrets of the handshake; a deployment against the real site sets its own through the
// environment.
constexpr char kDefaultRequestSecret[] = "k7Qm2xR9d";
constexpr char kDefaultReplySecret[] = "w#5Lp!z8Tq";

const QString kSitePortKey = QStringLiteral("site/port");

QString hostFrom(const QProcessEnvironment& env, const QString& name, const QString& fallback) {
    const QString value = env.value(name).trimmed();
    return value.isEmpty() ? fallback : value;
}

QByteArray secretFrom(const QProcessEnvironment& env, const QString& name, const char* fallback) {
    // A secret is taken as it stands, surrounding spaces included, unlike a host, which is
    // trimmed.
    const QString value = env.value(name);
    return value.isEmpty() ? QByteArray(fallback) : value.toLatin1();
}

}  // namespace

Settings Settings::fromEnvironment(const QString& standInHost) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    Settings s;
    s.siteHost = hostFrom(env, QStringLiteral("TAVREL_SITE_HOST"), standInHost);
    s.newsHost = hostFrom(env, QStringLiteral("TAVREL_NEWS_HOST"), standInHost);
    s.gameHost = hostFrom(env, QStringLiteral("TAVREL_GAME_HOST"), standInHost);
    s.siteIsStandIn = !standInHost.isEmpty() && s.siteHost == standInHost;
    s.requestSecret =
        secretFrom(env, QStringLiteral("TAVREL_REQUEST_SECRET"), kDefaultRequestSecret);
    s.replySecret = secretFrom(env, QStringLiteral("TAVREL_REPLY_SECRET"), kDefaultReplySecret);
    return s;
}

bool Settings::allHostsSet() const {
    return !siteHost.isEmpty() && !newsHost.isEmpty() && !gameHost.isEmpty();
}

quint16 keptSitePort() {
    bool ok = false;
    const int port = QSettings().value(kSitePortKey).toInt(&ok);
    // A missing key, text that is no number and a value out of range all give 0; 70000 would
    // otherwise wrap to 4464.
    return ok && port > 0 && port <= 65535 ? static_cast<quint16>(port) : 0;
}

void keepSitePort(quint16 port) {
    QSettings().setValue(kSitePortKey, port);
}

}  // namespace tavrel

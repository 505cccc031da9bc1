#pragma once

#include <QByteArray>
#include <QString>

namespace tavrel {

// The hosts of the three sites and the two handshake secrets. Each comes from the environment
// (TAVREL_SITE_HOST, TAVREL_NEWS_HOST, TAVREL_GAME_HOST, TAVREL_REQUEST_SECRET,
// TAVREL_REPLY_SECRET) with a built-in default. The secrets are never logged or shown.
struct Settings {
    QString siteHost;  // maker's site, written as battle links write it ("host[:port]")
    QString newsHost;  // newspaper site
    QString gameHost;  // game's site
    QByteArray requestSecret;
    QByteArray replySecret;
    // Where the history of fought set-ups lives; empty: the user's data folder. Not read from
    // the environment: tests give each window a folder of their own.
    QString historyFolder;
    // The maker's site is the stand-in that this program serves on loopback: no site host was set.
    bool siteIsStandIn = false;

    // Reads the environment; a host that is not set (or set empty) becomes standInHost, the
    // stand-in site's "127.0.0.1:PORT" (pass an empty text to learn which hosts are unset).
    static Settings fromEnvironment(const QString& standInHost);

    // True when every host has a value, so the stand-in site is not needed.
    bool allHostsSet() const;
};

// The stand-in site's port at the last start, kept in the program's settings ("site/port") so
// that it listens there again where it can and the links copied then still lead to it; 0 when
// none is kept.
quint16 keptSitePort();
void keepSitePort(quint16 port);

}  // namespace tavrel

#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "tavrel/version.h"

class QHttpServer;
class QHttpServerRequest;

// The maker's, newspaper and game sites as one small HTTP server on loopback, so that every page
// of the program has something to show: the offline simulator with its handshake reply, the
// newspaper, the game page and a stand-in for the online simulator.
class StandInSite : public QObject {
    Q_OBJECT

  public:
    // How the offline simulator page writes its checksum2 field. Everything but Correct exists so
    // that tests can drive the program's reply checks; a running program never changes it.
    enum class ReplyChecksum {
        Correct,            // upper-case MD5 hex, as the real site writes it
        Wrong,              // a well-formed checksum over other input
        LowerCase,          // the correct checksum in lower-case hex
        LeadingBlank,       // " " before the correct checksum
        TrailingBlank,      // " " after the correct checksum
        DuplicateLastGood,  // two checksum2 fields: a wrong one, then the correct one
        DuplicateLastBad,   // two checksum2 fields: the correct one, then a wrong one
        Missing,            // no checksum2 field at all
    };

    StandInSite(QByteArray requestSecret, QByteArray replySecret, QObject* parent = nullptr);
    ~StandInSite() override;

    // Listens on 127.0.0.1 on a free port; false when no port could be had.
    bool start();
    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT", written as links to the site write their host.
    QString host() const;

    // Test knobs for the handshake reply.
    void setReplyChecksum(ReplyChecksum mode) { m_replyChecksum = mode; }
    void setCurrentVersion(const QString& text) { m_currentVersion = text; }
    // The update address without its scheme, in place of the site's own "/update/" page.
    void setUpdateAddress(const QString& address) { m_updateAddress = address; }

  signals:
    // Every request for the offline simulator page: its address as received, and whether its
    // request checksum verified.
    void simOfflineServed(const QString& url, bool checksumVerified);

  private:
    QByteArray simOfflinePage(const QHttpServerRequest& request);
    QString replyFields(const QString& checksumText) const;

    std::unique_ptr<QHttpServer> m_server;
    QByteArray m_requestSecret;
    QByteArray m_replySecret;
    quint16 m_port = 0;
    ReplyChecksum m_replyChecksum = ReplyChecksum::Correct;
    // By default the site knows no newer version than this build, so start-up asks for no update.
    QString m_currentVersion = QString::number(tavrel::kVersionMajor);
    std::optional<QString> m_updateAddress;
};

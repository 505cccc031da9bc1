#pragma once

#include "site/httpserver.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>

#include "tavrel/version.h"

class QThread;
class QUrl;

namespace tavrel {

// The maker's, newspaper and game sites as one small HTTP server on loopback, so that every page
// of the program has something to show: the offline simulator with its handshake reply, the
// newspaper, the game page and a stand-in for the online simulator. It serves from a thread of
// its own, so no client can hold up the window.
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
    // Tests shorten the timeouts and lower the connection cap.
    StandInSite(QByteArray requestSecret, QByteArray replySecret, http::ServerLimits limits,
                QObject* parent = nullptr);
    ~StandInSite() override;

    // Listens on 127.0.0.1: on preferredPort when it is given and free, so that links to the site
    // copied at an earlier start still lead to it, else on any free port; false when no port
    // could be had.
    bool start(quint16 preferredPort = 0);
    quint16 port() const { return m_port; }
    // "127.0.0.1:PORT", written as links to the site write their host.
    QString host() const;
    // How often the site found no descriptor free for a new connection and waited.
    int acceptPauses() const;

    // Test knobs for the handshake reply; they hold from the next request on.
    void setReplyChecksum(ReplyChecksum mode);
    void setCurrentVersion(const QString& text);
    // The update address without its scheme, in place of the site's own "/update/" page.
    void setUpdateAddress(const QString& address);

  signals:
    // Every request for the offline simulator page: its address as received, and whether its
    // request checksum verified.
    void simOfflineServed(const QString& url, bool checksumVerified);
    // Sent from the site's thread when it queues a notice where none was waiting.
    void noticesQueued(QPrivateSignal);

  private:
    // The handshake knobs as one request sees them; the site's thread reads them while the
    // tests may set them.
    struct Knobs {
        ReplyChecksum replyChecksum;
        QString currentVersion;
        std::optional<QString> updateAddress;
    };

    // One served offline simulator page, on its way to the window's thread.
    struct Notice {
        QString url;
        bool checksumVerified = false;
    };

    // Runs in the site's thread.
    http::Response respond(const QUrl& url);
    http::Response refusal(int status) const;
    QByteArray simOfflinePage(const QUrl& address);
    QString replyFields(const QString& checksumText, const Knobs& knobs) const;
    Knobs knobs() const;
    void queueNotice(Notice notice);
    // Runs in the window's thread.
    void takeNotices();

    http::ServerLimits m_limits;
    std::unique_ptr<QThread> m_thread;
    http::Server* m_server = nullptr;        // lives in m_thread once started
    std::binary_semaphore m_serverGone{0};   // released once the server is deleted
    std::binary_semaphore m_threadReady{0};  // released once the site's thread runs its loop
    const QByteArray m_requestSecret;
    const QByteArray m_replySecret;
    std::atomic<quint16> m_port = 0;
    mutable QMutex m_knobsLock;  // guards the three below
    ReplyChecksum m_replyChecksum = ReplyChecksum::Correct;
    // By default the site knows no newer version than this build, so start-up asks for no update.
    QString m_currentVersion = QString::number(kVersionMajor);
    std::optional<QString> m_updateAddress;
    // Notices travel through this queue rather than inside Qt's event queue, whose hand-over the
    // thread sanitizer cannot see; the signal that tells of them carries nothing.
    std::mutex m_noticesLock;  // guards the one below
    std::deque<Notice> m_notices;
};

}  // namespace tavrel

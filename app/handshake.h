#pragma once

#include <QByteArray>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>

#include "tavrel/version.h"

class QWidget;

namespace tavrel {

class Dialogs;
class WebBrowser;
struct LinkPrefixes;
struct Settings;

// The start-up handshake with the maker's site and the update check: opens the offline simulator
// with the program version, a random number and a checksum made with the request secret, waits
// for its load to end, opens the newspaper, and checks the page's reply checksum and current
// version. Sets the battle-link prefixes on the way, since the rewritten links carry the same
// handshake parameters. It never waits in a loop of its own: it goes on when the simulator's
// load ends and when the page's reply has been read.
class Handshake : public QObject {
    Q_OBJECT

  public:
    // The window's parts that the handshake works on.
    struct Targets {
        WebBrowser* simulator = nullptr;  // opens the offline simulator and reads its reply
        WebBrowser* newspaper = nullptr;  // opens the newspaper
        // What an update hides: the calculator's page and panel, and the simulator's page.
        QWidget* calculatorTab = nullptr;
        QWidget* calculatorPanel = nullptr;
        QWidget* simulatorTab = nullptr;
    };

    // How a handshake ended.
    enum class Outcome {
        Passed,     // the reply matched; the update check has been made
        Closing,    // the reply checksum did not match: the player was told, the program quits
        Abandoned,  // the window closed before the end: the program quits without a word
        Failed,     // the current version was no integer: the error has been reported
    };
    Q_ENUM(Outcome)

    static constexpr int kProgramVersion = kVersionMajor;
    // How long the wait for the site goes on before the player is told what the window waits for.
    static constexpr int kWaitNoticeMs = 5000;
    static inline const QString kWaitNotice = QStringLiteral("Ожидание сайта …");

    // random gives the run's random number; the window seeds it securely, a test with a seed.
    Handshake(Targets targets, Dialogs& dialogs, QRandomGenerator random, const Settings& settings,
              LinkPrefixes& prefixes, QObject* parent = nullptr);

    // Starts the handshake and returns at once: sets the prefixes, draws the random number and
    // opens the offline simulator. finished() follows, however long the site takes. Once only.
    void start();

    // The window is closing: a handshake under way ends at once with Abandoned, the program is
    // asked to quit and the player is told nothing. Before start(), start() ends it so. Harmless
    // once the handshake has finished.
    void abandon();
    bool abandoned() const { return m_abandoned; }
    bool isRunning() const { return m_stage != Stage::Idle && m_stage != Stage::Done; }

    // The random number and request checksum of this run; fixed once start() has drawn them.
    std::uint32_t random() const { return m_random; }
    const QString& requestChecksum() const { return m_requestChecksum; }

    // Upper-case MD5 hex of secret + version + random, the form both checksums take.
    static QString checksum(const QByteArray& secret, std::uint32_t random);

  signals:
    // What the window waits for, once the wait for the site has gone on for a while; an empty
    // text when that wait is over. The window shows it in its status bar.
    void waitNotice(const QString& text);
    // The handshake is over; emitted once, never from inside start(), and from inside abandon()
    // when that ends it.
    void finished(tavrel::Handshake::Outcome outcome);

  private:
    enum class Stage { Idle, Waiting, Reading, Done };

    void simulatorLoaded();
    void replyRead(const QStringList& fields);
    // The checks on the reply, in order; throws ConversionError for a current version that is
    // no integer, before anything is hidden.
    Outcome checkReply(const QStringList& fields);
    void endWaitNotice();
    void finish(Outcome outcome);

    Targets m_targets;
    Dialogs& m_dialogs;
    QRandomGenerator m_rng;
    const Settings& m_settings;
    LinkPrefixes& m_prefixes;
    std::uint32_t m_random = 0;
    QString m_requestChecksum;
    Stage m_stage = Stage::Idle;
    bool m_abandoned = false;
    QTimer m_noticeDelay;
    bool m_noticeShown = false;
    QMetaObject::Connection m_loadEnd;
};

}  // namespace tavrel

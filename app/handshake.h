#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>

#include <cstdint>
#include <functional>

#include "tavrel/version.h"

class QWidget;

namespace tavrel {

class Dialogs;
class WebBrowser;
struct LinkPrefixes;
struct Settings;

// The start-up handshake with the maker's site and the update check: opens the offline simulator
// with the program version, a random number and a checksum made with the request secret, waits
// for it, opens the newspaper, and checks the page's reply checksum and current version. Sets the
// battle-link prefixes on the way, since the rewritten links carry the same handshake parameters.
class Handshake {
  public:
    // The window's parts that the handshake works on.
    struct Targets {
        WebBrowser* simulator = nullptr;     // WebBrowser1
        WebBrowser* newspaper = nullptr;     // WebBrowser4
        QWidget* calculatorPage = nullptr;   // cxTabSheet5
        QWidget* calculatorPanel = nullptr;  // Panel1
        QWidget* simulatorPage = nullptr;    // cxTabSheet1
    };

    static constexpr int kProgramVersion = kVersionMajor;
    // How long the wait for the site goes on before the player is told what the window waits for.
    static constexpr int kWaitNoticeMs = 5000;
    static inline const QString kWaitNotice = QStringLiteral("Ожидание сайта …");

    // random gives the run's random number; the window seeds it securely, a test with a seed.
    Handshake(Targets targets, Dialogs& dialogs, QRandomGenerator random, const Settings& settings,
              LinkPrefixes& prefixes);

    // Runs the handshake once. False when start-up must stop: the reply checksum did not match
    // (the player has been told), or the wait was abandoned; either way the application has been
    // asked to quit. A current version that is not an integer throws ConversionError,
    // before anything is hidden.
    bool run();

    // The window is closing: the wait for the site ends at once, and run() returns false without
    // a word to the player. Harmless outside the wait.
    void abandon();
    bool abandoned() const { return m_abandoned; }

    // Receives the wait notice, and an empty text when it is over; the window shows it in its
    // status bar.
    void setStatusNotice(std::function<void(const QString& text)> notice) {
        m_notice = std::move(notice);
    }

    // The random number and request checksum of this run; fixed once run() has drawn them.
    std::uint32_t random() const { return m_random; }
    const QString& requestChecksum() const { return m_requestChecksum; }

    // Upper-case MD5 hex of secret + version + random, the form both checksums take.
    static QString checksum(const QByteArray& secret, std::uint32_t random);

  private:
    // False when the wait was abandoned.
    bool waitForSimulator();

    Targets m_targets;
    Dialogs& m_dialogs;
    QRandomGenerator m_rng;
    const Settings& m_settings;
    LinkPrefixes& m_prefixes;
    std::uint32_t m_random = 0;
    QString m_requestChecksum;
    std::function<void(const QString& text)> m_notice;
    bool m_abandoned = false;
};

}  // namespace tavrel

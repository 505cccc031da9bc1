#include "app/handshake.h"

#include "app/dialogs.h"
#include "app/linkredirect.h"
#include "app/settings.h"
#include "browser/webbrowser.h"
#include "digest/md5hex.h"
#include "textnum/textnum.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace tavrel {

namespace {

const QString kSentVersion = QString::number(Handshake::kProgramVersion);
constexpr std::uint32_t kRandomBound = 99999999;

}  // namespace

Handshake::Handshake(Targets targets, Dialogs& dialogs, QRandomGenerator random,
                     const Settings& settings, LinkPrefixes& prefixes)
    : m_targets(targets),
      m_dialogs(dialogs),
      m_rng(random),
      m_settings(settings),
      m_prefixes(prefixes) {}

QString Handshake::checksum(const QByteArray& secret, std::uint32_t random) {
    const QByteArray text = secret + kSentVersion.toLatin1() + QByteArray::number(random);
    return md5HexUpper(text);
}

bool Handshake::run() {
    // The prefixes of battle-link redirection.
    m_prefixes.from = m_settings.siteHost + QStringLiteral("/fleetsim/?");
    m_prefixes.to = m_settings.siteHost + QStringLiteral("/simoffline/?qqq=1&");

    // One random number for the whole run, signed with the request secret; every rewritten
    // battle link carries the same three parameters.
    m_random = m_rng.bounded(kRandomBound);
    m_requestChecksum = checksum(m_settings.requestSecret, m_random);
    m_prefixes.to += QStringLiteral("version=") + kSentVersion + QStringLiteral("&random=") +
                     QString::number(m_random) + QStringLiteral("&checksum=") + m_requestChecksum +
                     QStringLiteral("&");

    // Open the offline simulator and wait for its load to end, however long it takes.
    m_targets.simulator->Navigate(QStringLiteral("http://") + m_prefixes.to);
    if (!waitForSimulator()) {
        m_dialogs.terminate();
        return false;
    }

    // The newspaper loads in the background.
    m_targets.newspaper->Navigate(QStringLiteral("http://") + m_settings.newsHost +
                                  QStringLiteral("/"));

    // The reply must be the same digest made with the reply secret; only the letter case
    // of the hex digits may differ.
    const QString expected = checksum(m_settings.replySecret, m_random);
    QString answer = m_targets.simulator->getFieldValue(QStringLiteral("checksum2"));
    for (QChar& c : answer)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    if (answer != expected) {
        m_dialogs.message(QStringLiteral("Invalid checksum. Closing"));
        m_dialogs.terminate();
        return false;
    }

    // Update check. The conversion comes first so that a bad version hides nothing.
    const QString current = m_targets.simulator->getFieldValue(QStringLiteral("currentversion"));
    const QString update = m_targets.simulator->getFieldValue(QStringLiteral("urltoupdate"));
    const std::int32_t currentVersion = strToInt(current.toStdString());
    if (strToInt(kSentVersion.toStdString()) < currentVersion) {
        m_targets.calculatorPage->hide();
        m_targets.calculatorPanel->hide();
        m_targets.simulatorPage->hide();
        m_dialogs.message(QStringLiteral("Необходимо обновить приложение"));
        m_targets.simulator->Navigate(QStringLiteral("http://") + update);
    }
    return true;
}

void Handshake::abandon() {
    m_abandoned = true;
    // The wait sleeps until an event comes; this call may not be one.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

bool Handshake::waitForSimulator() {
    // No time limit: a slow site may take as long as it takes. After a while the player learns
    // what the blank window waits for, and closing the window still ends the program.
    QTimer notice;
    notice.setSingleShot(true);
    bool noticeShown = false;
    QObject::connect(&notice, &QTimer::timeout, [&] {
        noticeShown = true;
        if (m_notice)
            m_notice(kWaitNotice + QStringLiteral(" ") + m_settings.siteHost);
    });
    notice.start(kWaitNoticeMs);
    // The state is tested before the first wait; WaitForMoreEvents sleeps until something
    // happens instead of spinning.
    while (!m_abandoned && m_targets.simulator->ReadyState() != WebBrowser::kComplete)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (noticeShown && m_notice)
        m_notice(QString());
    return !m_abandoned;
}

}  // namespace tavrel

#include "app/handshake.h"

#include "app/dialogs.h"
#include "app/linkredirect.h"
#include "app/settings.h"
#include "browser/webbrowser.h"
#include "digest/md5hex.h"
#include "textnum/textnum.h"

#include <QPointer>
#include <QWidget>

namespace tavrel {

namespace {

const QString kSentVersion = QString::number(Handshake::kProgramVersion);
constexpr std::uint32_t kRandomBound = 99999999;

}  // namespace

Handshake::Handshake(Targets targets, Dialogs& dialogs, QRandomGenerator random,
                     const Settings& settings, LinkPrefixes& prefixes, QObject* parent)
    : QObject(parent),
      m_targets(targets),
      m_dialogs(dialogs),
      m_rng(random),
      m_settings(settings),
      m_prefixes(prefixes) {
    // No time limit on the wait: a slow site may take as long as it takes. After a while the
    // player learns what the blank window waits for, and closing the window still ends the
    // program.
    m_noticeDelay.setSingleShot(true);
    m_noticeDelay.setInterval(kWaitNoticeMs);
    connect(&m_noticeDelay, &QTimer::timeout, this, [this] {
        if (m_stage != Stage::Waiting)
            return;
        m_noticeShown = true;
        emit waitNotice(kWaitNotice + QStringLiteral(" ") + m_settings.siteHost);
    });
}

QString Handshake::checksum(const QByteArray& secret, std::uint32_t random) {
    const QByteArray text = secret + kSentVersion.toLatin1() + QByteArray::number(random);
    return md5HexUpper(text);
}

void Handshake::start() {
    if (m_stage != Stage::Idle)
        return;
    // The prefixes of battle-link redirection.
    m_prefixes.from = m_settings.siteHost + QStringLiteral("/fleetsim/?");
    m_prefixes.to = m_settings.siteHost + QStringLiteral("/simoffline/?qqq=1&");
    m_prefixes.standIn = m_settings.siteIsStandIn;

    // One random number for the whole run, signed with the request secret; every rewritten
    // battle link carries the same three parameters.
    m_random = m_rng.bounded(kRandomBound);
    m_requestChecksum = checksum(m_settings.requestSecret, m_random);
    m_prefixes.to += QStringLiteral("version=") + kSentVersion + QStringLiteral("&random=") +
                     QString::number(m_random) + QStringLiteral("&checksum=") + m_requestChecksum +
                     QStringLiteral("&");

    if (m_abandoned) {
        m_stage = Stage::Waiting;
        QMetaObject::invokeMethod(
            this, [this] { finish(Outcome::Abandoned); }, Qt::QueuedConnection);
        return;
    }
    // Open the offline simulator; the handshake goes on once its load has ended, from the event
    // loop rather than from inside the browser's report.
    m_stage = Stage::Waiting;
    m_loadEnd = connect(m_targets.simulator, &WebBrowser::loadEnded, this,
                        &Handshake::simulatorLoaded, Qt::QueuedConnection);
    m_noticeDelay.start();
    m_targets.simulator->open(QStringLiteral("http://") + m_prefixes.to);
}

void Handshake::simulatorLoaded() {
    if (m_stage != Stage::Waiting)
        return;
    disconnect(m_loadEnd);
    endWaitNotice();
    m_stage = Stage::Reading;

    // The newspaper loads in the background.
    m_targets.newspaper->open(QStringLiteral("http://") + m_settings.newsHost +
                              QStringLiteral("/"));

    // The answer is handled from the event loop, where the boxes of the checks may open.
    QPointer<Handshake> self(this);
    m_targets.simulator->readFields({QStringLiteral("checksum2"), QStringLiteral("currentversion"),
                                     QStringLiteral("urltoupdate")},
                                    [self](const QStringList& fields) {
                                        if (self)
                                            QMetaObject::invokeMethod(
                                                self, [self, fields] { self->replyRead(fields); },
                                                Qt::QueuedConnection);
                                    });
}

void Handshake::replyRead(const QStringList& fields) {
    if (m_stage != Stage::Reading)
        return;
    // A failure goes to the default error handler, and start-up ends there.
    Outcome outcome = Outcome::Failed;
    m_dialogs.guard([&] { outcome = checkReply(fields); });
    finish(outcome);
}

Handshake::Outcome Handshake::checkReply(const QStringList& fields) {
    // The reply must be the same digest made with the reply secret; only the letter case
    // of the hex digits may differ.
    const QString expected = checksum(m_settings.replySecret, m_random);
    QString answer = fields.value(0);
    for (QChar& c : answer)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    if (answer != expected) {
        m_dialogs.message(QStringLiteral("Invalid checksum. Closing"));
        m_dialogs.requestQuit();
        return Outcome::Closing;
    }

    // Update check. The conversion comes first so that a bad version hides nothing.
    const QString current = fields.value(1);
    const QString update = fields.value(2);
    const std::int32_t currentVersion = strToInt(current.toStdString());
    if (strToInt(kSentVersion.toStdString()) < currentVersion) {
        m_targets.calculatorTab->hide();
        m_targets.calculatorPanel->hide();
        m_targets.simulatorTab->hide();
        m_dialogs.message(QStringLiteral("Необходимо обновить приложение"));
        m_targets.simulator->open(QStringLiteral("http://") + update);
    }
    return Outcome::Passed;
}

void Handshake::abandon() {
    m_abandoned = true;
    if (isRunning())
        finish(Outcome::Abandoned);
}

void Handshake::endWaitNotice() {
    m_noticeDelay.stop();
    if (!m_noticeShown)
        return;
    m_noticeShown = false;
    emit waitNotice(QString());
}

void Handshake::finish(Outcome outcome) {
    if (m_stage == Stage::Done)
        return;
    m_stage = Stage::Done;
    disconnect(m_loadEnd);
    endWaitNotice();
    if (outcome == Outcome::Abandoned)
        m_dialogs.requestQuit();
    emit finished(outcome);
}

}  // namespace tavrel

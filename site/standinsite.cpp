#include "site/standinsite.h"

#include "digest/md5hex.h"
#include "engine/catalogue.h"
#include "engine/game_rules.h"
#include "simbridge/params.h"
#include "simbridge/plain_text.h"

#include <QFile>
#include <QHostAddress>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <array>

namespace tavrel {

namespace {

constexpr char kHtml[] = "text/html; charset=utf-8";

// One technology level of a side: its request key (side 2 appends "2") and its label.
struct TechField {
    const char* key;
    const char* label;
};

// clang-format off
constexpr std::array<TechField, 6> kTechFields{{
    {"attack", "Оружие"},           // weapons
    {"br",     "Броня"},            // hull
    {"shield", "Щиты"},             // shields
    {"B",      "Двигатель B"},      // drive kind 1
    {"A",      "Двигатель A"},      // drive kind 2
    {"P",      "Двигатель P"},      // drive kind 3
}};
// clang-format on

QByteArray resource(const QString& name) {
    QFile file(QStringLiteral(":/site/pages/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString hiddenField(const QString& name, const QString& value) {
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
        .arg(name, value.toHtmlEscaped());
}

// The display name with the code beside it, or the bare code where the catalogue has no name.
QString unitLabel(int type, const QString& key) {
    const std::string_view name = unitName[static_cast<std::size_t>(type)];
    const QString code = QString::fromLatin1(unitCode[static_cast<std::size_t>(type)]);
    if (name.empty())
        return QStringLiteral("<label for=\"%1\">%2</label>").arg(key, code);
    return QStringLiteral("<label for=\"%1\">%2</label> <span class=\"code\">%3</span>")
        .arg(key, QString::fromUtf8(name), code);
}

// The page shows what the program would read from the same address: the last occurrence of a
// key counts, letter case does not, and anything that is not an integer reads as 0.
QString techRows(const ParamList& params, const QString& suffix) {
    QString rows;
    for (const TechField& field : kTechFields) {
        const QString key = QString::fromLatin1(field.key) + suffix;
        rows += QStringLiteral(
                    "<div class=\"level\"><label for=\"%1\">%2</label>"
                    "<input type=\"number\" id=\"%1\" name=\"%1\" data-key min=\"0\" "
                    "step=\"1\" value=\"%3\"></div>\n")
                    .arg(key, QString::fromUtf8(field.label))
                    .arg(params.integer(key.toStdString()));
    }
    return rows;
}

QString unitRows(const ParamList& params, int side) {
    const QString suffix = side == 1 ? QString() : QStringLiteral("2");
    QString rows;
    for (int type = 1; type <= kTypeCount; ++type) {
        if (side == 1 && !attackerMaySend(type))
            continue;
        if (side == 2 && (type == 1 || type == kFirstDefenceType || type == kSmallDomeType)) {
            const char* group = type == 1                   ? "Флот"
                                : type == kFirstDefenceType ? "Оборона"
                                                            : "Купола";
            rows += QStringLiteral("<tr class=\"group\"><th colspan=\"3\">%1</th></tr>\n")
                        .arg(QString::fromUtf8(group));
        }
        const QString key = QString::fromLatin1(unitCode[static_cast<std::size_t>(type)]) + suffix;
        rows += QStringLiteral(
                    "<tr><th title=\"%4\">%2</th><td><input type=\"number\" id=\"%1\" "
                    "name=\"%1\" data-key min=\"0\" step=\"1\" value=\"%3\"></td>"
                    "<td class=\"rez\" id=\"rez_%1\">—</td></tr>\n")
                    .arg(key, unitLabel(type, key))
                    .arg(params.integer(key.toStdString()))
                    .arg(QString::fromStdString(unitDescription(type)).toHtmlEscaped());
    }
    return rows;
}

http::Response html(const QByteArray& body) {
    return {200, kHtml, body};
}

}  // namespace

StandInSite::StandInSite(QByteArray requestSecret, QByteArray replySecret, QObject* parent)
    : StandInSite(std::move(requestSecret), std::move(replySecret), {}, parent) {}

StandInSite::StandInSite(QByteArray requestSecret, QByteArray replySecret,
                         http::ServerLimits limits, QObject* parent)
    : QObject(parent),
      m_limits(limits),
      m_requestSecret(std::move(requestSecret)),
      m_replySecret(std::move(replySecret)) {
    connect(this, &StandInSite::noticesQueued, this, &StandInSite::takeNotices,
            Qt::QueuedConnection);
}

StandInSite::~StandInSite() {
    if (m_thread == nullptr)
        return;
    m_thread->quit();
    // The server goes in its own thread as that thread ends. Waiting for it here as well as for
    // the thread is what tells the thread sanitizer that its connections are all gone: Qt's own
    // wait does so through locks the sanitizer cannot see into.
    m_serverGone.acquire();
    m_thread->wait();
}

bool StandInSite::start(quint16 preferredPort) {
    if (m_thread != nullptr)
        return true;
    auto server = std::make_unique<http::Server>([this](const QUrl& url) { return respond(url); },
                                                 [this](int status) { return refusal(status); },
                                                 QByteArray(), m_limits);
    // Listening before the thread starts leaves nothing to hand over to it but the server.
    const bool listening =
        (preferredPort != 0 && server->listen(QHostAddress::LocalHost, preferredPort)) ||
        server->listen(QHostAddress::LocalHost, 0);
    if (!listening)
        return false;
    const quint16 port = server->serverPort();
    server->setHost("127.0.0.1:" + QByteArray::number(port));
    m_port = port;
    m_server = server.release();
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("StandInSite"));
    m_server->moveToThread(m_thread.get());
    // Sockets are closed in the thread that has them, so the server is deleted as its thread
    // ends; no context object, so the call is made right there.
    connect(m_thread.get(), &QThread::finished, [this, server = m_server] {
        delete server;
        m_serverGone.release();
    });
    // The thread makes its event loop's wake-up descriptors as it starts. Until then a process
    // that runs out of descriptors would end the thread, so start() returns once they exist and
    // the site can serve.
    connect(m_thread.get(), &QThread::started, [this] { m_threadReady.release(); });
    m_thread->start();
    m_threadReady.acquire();
    return true;
}

QString StandInSite::host() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port.load());
}

int StandInSite::acceptPauses() const {
    return m_server != nullptr ? m_server->acceptPauses() : 0;
}

void StandInSite::setReplyChecksum(ReplyChecksum mode) {
    const QMutexLocker lock(&m_knobsLock);
    m_replyChecksum = mode;
}

void StandInSite::setCurrentVersion(const QString& text) {
    const QMutexLocker lock(&m_knobsLock);
    m_currentVersion = text;
}

void StandInSite::setUpdateAddress(const QString& address) {
    const QMutexLocker lock(&m_knobsLock);
    m_updateAddress = address;
}

StandInSite::Knobs StandInSite::knobs() const {
    const QMutexLocker lock(&m_knobsLock);
    return {m_replyChecksum, m_currentVersion, m_updateAddress};
}

http::Response StandInSite::respond(const QUrl& url) {
    const QString path = url.path();
    if (path == QLatin1String("/simoffline/"))
        return html(simOfflinePage(url));
    if (path == QLatin1String("/"))
        return html(resource(QStringLiteral("news.html")));
    if (path == QLatin1String("/galaxy/galaxy.php")) {
        const QString gameId =
            QUrlQuery(url).queryItemValue(QStringLiteral("gameid"), QUrl::FullyDecoded);
        return html(resource(QStringLiteral("galaxy.html"))
                        .replace("@GAMEID@", gameId.toHtmlEscaped().toUtf8()));
    }
    if (path == QLatin1String("/fleetsim/")) {
        const QString query = url.query(QUrl::FullyDecoded);
        return html(resource(QStringLiteral("fleetsim.html"))
                        .replace("@HOST@", host().toUtf8())
                        .replace("@QUERY@", query.toHtmlEscaped().toUtf8()));
    }
    if (path == QLatin1String("/update/"))
        return html(resource(QStringLiteral("update.html")));
    if (path == QLatin1String("/static/site.css"))
        return {200, "text/css; charset=utf-8", resource(QStringLiteral("site.css"))};
    if (path == QLatin1String("/static/simoffline.js"))
        return {200, "text/javascript; charset=utf-8", resource(QStringLiteral("simoffline.js"))};
    return {404, "text/plain; charset=utf-8", "404 Not Found\n"};
}

http::Response StandInSite::refusal(int status) const {
    // An address too long for the site comes from a battle link with more than the simulator can
    // take; the player learns why and finds the way back to the simulator.
    if (status != 414)
        return {};
    const qsizetype limit = m_limits.request.maxRequestLine;
    const QByteArray kilobytes = QByteArray::number((limit + 1023) / 1024);
    return {status, kHtml, resource(QStringLiteral("toolong.html")).replace("@LIMIT@", kilobytes)};
}

QByteArray StandInSite::simOfflinePage(const QUrl& address) {
    // Check the request checksum over the version and random number exactly as received.
    const QUrlQuery query(address);
    const QString version = query.queryItemValue(QStringLiteral("version"), QUrl::FullyDecoded);
    const QString random = query.queryItemValue(QStringLiteral("random"), QUrl::FullyDecoded);
    const QString checksum = query.queryItemValue(QStringLiteral("checksum"), QUrl::FullyDecoded);
    const QByteArray signedText = (version + random).toUtf8();
    const bool verified =
        !checksum.isEmpty() && checksum == md5HexUpper(m_requestSecret + signedText);

    // A request that does not verify (a page opened by hand, a forged address) still gets a
    // usable simulator, but its checksum2 is empty, which no program accepts.
    const QString reply = verified ? md5HexUpper(m_replySecret + signedText) : QString();

    // Fill the set-up from the page's own address, so that a battle link opens with it.
    const QString url = address.toString(QUrl::FullyEncoded);
    ParamList params;
    params.replace(splitParams(url.toStdString(), "&"));

    QByteArray page = resource(QStringLiteral("simoffline.html"));
    page.replace("@REPLY@", replyFields(reply, knobs()).toUtf8());
    page.replace("@TECH1@", techRows(params, QString()).toUtf8());
    page.replace("@UNITS1@", unitRows(params, 1).toUtf8());
    page.replace("@TECH2@", techRows(params, QStringLiteral("2")).toUtf8());
    page.replace("@UNITS2@", unitRows(params, 2).toUtf8());
    const QString defenceNote =
        QStringLiteral("Потери защитника: ") +
        QString::fromUtf8(kDefenceCostNote.data(), static_cast<qsizetype>(kDefenceCostNote.size()));
    page.replace("@DEFENCE_NOTE@", defenceNote.toHtmlEscaped().toUtf8());
    // Told in the window's thread; queued before the answer goes out, so it arrives first.
    queueNotice({url, verified});
    return page;
}

void StandInSite::queueNotice(Notice notice) {
    bool first = false;
    {
        const std::lock_guard lock(m_noticesLock);
        first = m_notices.empty();
        m_notices.push_back(std::move(notice));
    }
    // One call takes every notice waiting; a queue that was not empty has its call coming.
    if (first)
        emit noticesQueued(QPrivateSignal());
}

void StandInSite::takeNotices() {
    // One at a time, so that a receiver that runs an event loop of its own meanwhile, and so
    // takes the next ones there, still gets them in order.
    for (;;) {
        Notice notice;
        {
            const std::lock_guard lock(m_noticesLock);
            if (m_notices.empty())
                return;
            notice = std::move(m_notices.front());
            m_notices.pop_front();
        }
        emit simOfflineServed(notice.url, notice.checksumVerified);
    }
}

QString StandInSite::replyFields(const QString& checksumText, const Knobs& knobs) const {
    const QString name = QStringLiteral("checksum2");
    QString fields;
    if (checksumText.isEmpty()) {
        if (knobs.replyChecksum != ReplyChecksum::Missing)
            fields += hiddenField(name, QString());
    } else {
        // A wrong checksum that still looks right: the digest of a neighbouring text.
        const QString wrong = md5HexUpper(checksumText.toLatin1());
        switch (knobs.replyChecksum) {
            case ReplyChecksum::Correct:
                fields += hiddenField(name, checksumText);
                break;
            case ReplyChecksum::Wrong:
                fields += hiddenField(name, wrong);
                break;
            case ReplyChecksum::LowerCase:
                fields += hiddenField(name, checksumText.toLower());
                break;
            case ReplyChecksum::LeadingBlank:
                fields += hiddenField(name, u' ' + checksumText);
                break;
            case ReplyChecksum::TrailingBlank:
                fields += hiddenField(name, checksumText + u' ');
                break;
            case ReplyChecksum::DuplicateLastGood:
                fields += hiddenField(name, wrong) + hiddenField(name, checksumText);
                break;
            case ReplyChecksum::DuplicateLastBad:
                fields += hiddenField(name, checksumText) + hiddenField(name, wrong);
                break;
            case ReplyChecksum::Missing:
                break;
        }
    }
    const QString update = knobs.updateAddress.value_or(host() + QStringLiteral("/update/"));
    fields += hiddenField(QStringLiteral("currentversion"), knobs.currentVersion);
    fields += hiddenField(QStringLiteral("urltoupdate"), update);
    return fields;
}

}  // namespace tavrel

/*
 * Checks how the application's settings come from environment variables, how the port of the last
 * start is kept, and how Dialogs::guard turns an exception into one message. The environment tests
 * set real variables of the process, read them through Settings::fromEnvironment and rely on
 * cleanup to remove them after each row. The port tests go through QSettings under names of their
 * own and clear it before and after. The guard is tried with a Dialogs whose error method collects
 * messages.
 */
#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

#include <stdexcept>

#include "app/dialogs.h"
#include "app/settings.h"
#include "textnum/textnum.h"

using namespace Qt::StringLiterals;
using namespace tavrel;

namespace {

// Has to name each variable that a row sets: cleanup removes just these, and one left out would
// stay set for the rows that follow.
const char* const kVariables[] = {"TAVREL_SITE_HOST", "TAVREL_NEWS_HOST", "TAVREL_GAME_HOST",
                                  "TAVREL_REQUEST_SECRET", "TAVREL_REPLY_SECRET"};

// Records what the default error handler would have shown.
class RecordingDialogs : public Dialogs {
  public:
    QStringList errors;
    void error(const QString& message) override { errors << message; }
};

}  // namespace

// Settings from the environment, and the guard that turns escaping exceptions into messages.
class SettingsTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup();
    void fromEnvironment_data();
    void fromEnvironment();
    void keptSitePort_data();
    void keptSitePort();
    void guardReportsEscapingFailures_data();
    void guardReportsEscapingFailures();
};

void SettingsTest::cleanup() {
    for (const char* name : kVariables) {
        qunsetenv(name);
    }
}

void SettingsTest::fromEnvironment_data() {
    // The environment as NAME=VALUE items, every other variable unset; the stand-in host passed
    // in; and what comes out.
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("standIn");
    QTest::addColumn<QStringList>("hosts");  // site, news, game
    QTest::addColumn<QByteArray>("requestSecret");
    QTest::addColumn<QByteArray>("replySecret");
    QTest::addColumn<bool>("allHostsSet");
    QTest::addColumn<bool>("siteIsStandIn");

    const QString standIn = u"127.0.0.1:5123"_s;
    QTest::newRow("nothing set") << QStringList{} << standIn
                                 << QStringList{standIn, standIn, standIn}
                                 << QByteArray("k7Qm2xR9d") << QByteArray("w#5Lp!z8Tq") << true
                                 << true;
    QTest::newRow("nothing set, no stand-in yet")
        << QStringList{} << QString() << QStringList{u""_s, u""_s, u""_s} << QByteArray("k7Qm2xR9d")
        << QByteArray("w#5Lp!z8Tq") << false << false;
    QTest::newRow("some hosts set")
        << QStringList{u"TAVREL_SITE_HOST=sim.example.org"_s,
                       u"TAVREL_GAME_HOST=game.example.org"_s}
        << QString() << QStringList{u"sim.example.org"_s, u""_s, u"game.example.org"_s}
        << QByteArray("k7Qm2xR9d") << QByteArray("w#5Lp!z8Tq") << false << false;
    QTest::newRow("all hosts set")
        << QStringList{u"TAVREL_SITE_HOST=sim.example.org"_s,
                       u"TAVREL_NEWS_HOST=news.example.org"_s,
                       u"TAVREL_GAME_HOST=game.example.org"_s}
        << standIn
        << QStringList{u"sim.example.org"_s, u"news.example.org"_s, u"game.example.org"_s}
        << QByteArray("k7Qm2xR9d") << QByteArray("w#5Lp!z8Tq") << true << false;
    // Covers three ways for a host to be unset: an empty value, one of two spaces, and no variable
    // for the game.
    QTest::newRow("empty and blank hosts count as unset")
        << QStringList{u"TAVREL_SITE_HOST="_s, u"TAVREL_NEWS_HOST=  "_s} << standIn
        << QStringList{standIn, standIn, standIn} << QByteArray("k7Qm2xR9d")
        << QByteArray("w#5Lp!z8Tq") << true << true;
    // The second value contains spaces and punctuation, an equals sign among them, and has to come
    // through unchanged.
    QTest::newRow("secrets set") << QStringList{u"TAVREL_REQUEST_SECRET=abc123XYZ"_s,
                                                u"TAVREL_REPLY_SECRET=x y=z!#$%&"_s}
                                 << standIn << QStringList{standIn, standIn, standIn}
                                 << QByteArray("abc123XYZ") << QByteArray("x y=z!#$%&") << true
                                 << true;
}

void SettingsTest::fromEnvironment() {
    QFETCH(QStringList, environment);
    QFETCH(QString, standIn);
    QFETCH(QStringList, hosts);
    QFETCH(QByteArray, requestSecret);
    QFETCH(QByteArray, replySecret);
    QFETCH(bool, allHostsSet);
    QFETCH(bool, siteIsStandIn);

    for (const QString& item : environment) {
        // Splits at the first equals sign only, so a value may contain further ones, and an item
        // that ends in the sign sets an empty value.
        const qsizetype eq = item.indexOf(u'=');
        qputenv(item.left(eq).toLatin1().constData(), item.mid(eq + 1).toLatin1());
    }
    const Settings s = Settings::fromEnvironment(standIn);
    QCOMPARE(QStringList({s.siteHost, s.newsHost, s.gameHost}), hosts);
    QCOMPARE(s.requestSecret, requestSecret);
    QCOMPARE(s.replySecret, replySecret);
    QCOMPARE(s.allHostsSet(), allHostsSet);
    QCOMPARE(s.siteIsStandIn, siteIsStandIn);
}

// Zero is the answer for no port, whether nothing was stored or the stored value cannot be used.
// The rows stand at both ends of the range and just outside it.
void SettingsTest::keptSitePort_data() {
    QTest::addColumn<QVariant>("stored");  // invalid: none
    QTest::addColumn<int>("kept");
    QTest::newRow("none") << QVariant() << 0;
    QTest::newRow("a port") << QVariant(41234) << 41234;
    QTest::newRow("highest") << QVariant(65535) << 65535;
    QTest::newRow("zero") << QVariant(0) << 0;
    QTest::newRow("beyond the ports") << QVariant(65536) << 0;
    // Cut down to 16 bits, −80 would become 65456 and pass for a port, so this row tells a check
    // of the range from a mere cast.
    QTest::newRow("negative") << QVariant(-80) << 0;
    QTest::newRow("no number") << QVariant(u"port"_s) << 0;
}

// The port of the last start comes back as it was kept; a damaged setting keeps none.
void SettingsTest::keptSitePort() {
    QFETCH(QVariant, stored);
    QFETCH(int, kept);
    QStandardPaths::setTestModeEnabled(true);
    // QSettings finds its place by these two names, so they are set before the first QSettings
    // object is made. Both calls are static and work without an application object, which this
    // program does not create.
    QCoreApplication::setOrganizationName(u"TavrelTest"_s);
    QCoreApplication::setApplicationName(u"settings_test"_s);
    QSettings().clear();
    if (stored.isValid())
        QSettings().setValue(u"site/port"_s, stored);
    // The qualified name is needed: within the class, plain keptSitePort would find the test slot
    // itself.
    QCOMPARE(int(tavrel::keptSitePort()), kept);
    // Also tries the way through keepSitePort, with a port one lower than the stored one, so that
    // an unchanged setting cannot pass: 41234 becomes 41233. Rows that keep nothing are left out,
    // as 0 has no port below it.
    if (kept != 0) {
        tavrel::keepSitePort(static_cast<quint16>(kept - 1));
        QCOMPARE(int(tavrel::keptSitePort()), kept - 1);
    }
    QSettings().clear();
}

void SettingsTest::guardReportsEscapingFailures_data() {
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("message");  // empty: no report at all

    QTest::newRow("nothing thrown") << 0 << QString();
    QTest::newRow("conversion error") << 1 << "''6a'' is not a valid integer value";
    QTest::newRow("runtime error in Russian") << 2 << "Слишком много кораблей";
    QTest::newRow("not an exception class") << 3 << "Неизвестная ошибка";
}

void SettingsTest::guardReportsEscapingFailures() {
    QFETCH(int, failure);
    QFETCH(QString, message);

    RecordingDialogs dialogs;
    bool finished = false;
    // Failure 0 matches no case and goes straight on to finished. In case 1 strToInt has to throw
    // by itself; if it returned, the break would lead to finished as well and the comparison below
    // would fail.
    dialogs.guard([&] {
        switch (failure) {
            case 1:
                tavrel::strToInt("6a");
                break;
            case 2:
                throw std::runtime_error("Слишком много кораблей");
            case 3:
                throw 42;
        }
        finished = true;
    });
    // An exception ends the guarded work where it is thrown but does not leave guard, so the test
    // gets here in each row.
    QCOMPARE(finished, failure == 0);
    // Exactly one message for a failure, and none for work that ends normally.
    QCOMPARE(dialogs.errors, message.isEmpty() ? QStringList() : QStringList{message});
}

QTEST_APPLESS_MAIN(SettingsTest)

#include "settings_test.moc"

#include "app/mainwindow.h"
#include "app/settings.h"

#include "app/handshake.h"
#include "silent_site.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/window.h"

#include <QStatusBar>
#include <QTimer>

#include <memory>

using namespace tavrel;

namespace {

// Real boxes' stand-in that records them, but a real request to quit: the test watches the
// program's own event loop end.
class RecordingDialogs : public Dialogs {
  public:
    QStringList shown;
    void message(const QString& text) override { shown << text; }

  protected:
    void openErrorBox(const QString& text) override {
        shown << text;
        errorBoxClosed();
    }
};

}  // namespace

// The window against a site that never answers the start-up request.
class TstStartupWait : public QObject {
    Q_OBJECT

  private slots:
    void closingDuringTheWaitEndsTheProgram();
};

void TstStartupWait::closingDuringTheWaitEndsTheProgram() {
    SilentSite site(false);
    QVERIFY(site.start());
    const Settings settings =
        tavrel::fixtures::siteSettings(site.host(), "Req9Sec42", "Rep!y#10ch");
    auto dialogs = std::make_unique<RecordingDialogs>();
    RecordingDialogs* boxes = dialogs.get();
    MainWindow form(settings, std::move(dialogs));

    // Once the window says what it waits for, the player closes it.
    QString notice;
    QTimer player;
    player.setInterval(20);
    connect(&player, &QTimer::timeout, this, [&] {
        const QString text = form.statusBar()->currentMessage();
        if (text.isEmpty())
            return;
        player.stop();
        notice = text;
        form.close();
    });
    bool deadline = false;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, this, [&] {
        deadline = true;
        QCoreApplication::exit(99);
    });

    form.show();
    player.start();
    giveUp.start(120000);
    // The program's main loop, as main() runs it; it must end because the window closed.
    const int code = QApplication::exec();

    QVERIFY(!deadline);
    QCOMPARE(code, 0);
    QCOMPARE(notice, Handshake::kWaitNotice + QStringLiteral(" ") + site.host());
    QVERIFY(site.connections() >= 1);
    QVERIFY(form.isHidden());
    QVERIFY(form.startupDone());
    QCOMPARE(form.gameCount(), 0);
    QCOMPARE(boxes->shown, QStringList());
}

TAVREL_WEBENGINE_TEST_MAIN(TstStartupWait)
#include "startupwait_test.moc"

#include <QApplication>
#include <QIcon>

#include <cstdio>
#include <memory>
#include <string_view>

#include "app/commandline.h"
#include "app/dialogs.h"
#include "app/history.h"
#include "app/mainwindow.h"
#include "app/qttranslations.h"
#include "app/settings.h"
#include "app/singleinstance.h"
#include "browser/webengine.h"
#include "site/standinsite.h"
#include "tavrel/version.h"

using namespace tavrel;

namespace {

// --help and --version only print, so they must also work on a terminal without a display.
bool onlyPrints(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "-?" || arg == "--help-all" ||
            arg == "--version" || arg == "-v") {
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (onlyPrints(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    prepareWebEngine();
    QApplication app(argc, argv);
    installQtTranslations(app);
    QApplication::setApplicationName(QStringLiteral("Tavrel"));
    QApplication::setApplicationVersion(QString::fromUtf8(tavrel::kVersionText));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/icons/tavrel.png")));
    // Wayland compositors match the window with its desktop entry by this name.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(tavrel::kAppId));
    // The number of battles is kept between starts.
    QApplication::setOrganizationName(QStringLiteral("Tavrel"));

    const LaunchOptions launch = parseCommandLine(QApplication::arguments());
    if (!launch.error.isEmpty()) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(launch.error), qPrintable(launch.helpText));
        return 2;
    }
    if (launch.help) {
        std::fputs(qPrintable(launch.helpText), stdout);
        return 0;
    }
    if (launch.version) {
        std::printf("%s %s\n", qPrintable(QApplication::applicationName()),
                    qPrintable(QApplication::applicationVersion()));
        return 0;
    }
    setWebEngineVerbose(launch.verbose);

    // One window per user and data folder: a second start brings the first one's window forward.
    SingleInstance instance(HistoryStore::defaultFolder(), SingleInstance::defaultRuntimeFolder());
    const SingleInstance::Role role = instance.claim();
    if (role == SingleInstance::Role::Secondary) {
        std::fputs(qPrintable(QStringLiteral("Tavrel уже открыт: его окно выведено вперёд.\n")),
                   stdout);
        return 0;
    }
    if (role == SingleInstance::Role::Alone) {
        std::fputs(qPrintable(QStringLiteral("Другой копии Tavrel не удалось передать окно: "
                                             "открывается ещё одно.\n")),
                   stderr);
    }

    // The sites the player's network cannot reach are served in-process on loopback, on the port
    // of the last start where it is free: the battle links copied then still lead there.
    Settings settings = Settings::fromEnvironment(QString());
    std::unique_ptr<StandInSite> site;
    if (!settings.allHostsSet()) {
        site = std::make_unique<StandInSite>(settings.requestSecret, settings.replySecret);
        if (!site->start(keptSitePort())) {
            Dialogs().error(QStringLiteral("Не удалось запустить локальный сайт."));
            return 1;
        }
        keepSitePort(site->port());
        settings = Settings::fromEnvironment(site->host());
    }

    // The window, built with its pages and subsystems; the history is read on the way.
    auto window = std::make_unique<MainWindow>(settings, std::make_unique<Dialogs>());
    window->setLaunchOptions(launch);
    if (launch.quitAfterStart) {
        QObject::connect(window.get(), &MainWindow::startupFinished, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
    }
    QObject::connect(&instance, &SingleInstance::raiseRequested, window.get(),
                     [shown = window.get()] { SingleInstance::bringToFront(shown); });
    // The loop shows the window first, which starts start-up: the handshake with the site.
    window->show();
    const int code = QApplication::exec();
    // The window and its browsers go before the site and the web engine.
    window.reset();
    site.reset();
    return code;
}

#include <QApplication>
#include <QIcon>

#include <memory>

#include "app/dialogs.h"
#include "app/qttranslations.h"
#include "app/settings.h"
#include "app/tform1.h"
#include "browser/webengine.h"
#include "site/standinsite.h"
#include "tavrel/version.h"

int main(int argc, char** argv) {
    // 1. The application object.
    prepareWebEngine();
    QApplication app(argc, argv);
    installQtTranslations(app);
    QApplication::setApplicationName(QStringLiteral("Tavrel"));
    QApplication::setApplicationVersion(QString::fromUtf8(tavrel::kVersionText));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/icons/tavrel.png")));

    // The sites the player's network cannot reach are served in-process on loopback.
    Settings settings = Settings::fromEnvironment(QString());
    std::unique_ptr<StandInSite> site;
    if (!settings.allHostsSet()) {
        site = std::make_unique<StandInSite>(settings.requestSecret, settings.replySecret);
        if (!site->start()) {
            Dialogs().error(QStringLiteral("Не удалось запустить локальный сайт."));
            return 1;
        }
        settings = Settings::fromEnvironment(site->host());
    }

    // 2. The window; its construction runs FormCreate.
    auto window = std::make_unique<TForm1>(settings, std::make_unique<Dialogs>());
    // 3. The loop shows the window first, which runs FormShow.
    window->show();
    const int code = QApplication::exec();
    // The window and its browsers go before the site and the web engine.
    window.reset();
    site.reset();
    return code;
}

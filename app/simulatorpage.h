#pragma once

#include <QString>
#include <QUrl>

#include "browser/webpage.h"
#include "simbridge/request_setup.h"

namespace tavrel {

// The simulator browser's page. A navigation that asks for a battle does not leave the page: the
// page reads the set-up from the address, keeps its document as it is and says what it read.
// Every other navigation goes on. A navigation of one of its frames counts like its own.
//
// The signals come from inside the engine's request for the decision: a receiver may start work
// or open another address, but must neither open a modal box nor run an event loop.
class SimulatorPage : public WebPage {
    Q_OBJECT

  public:
    explicit SimulatorPage(QObject* parent = nullptr);

  signals:
    // The page asked for a battle of this set-up; it stays as it is, waiting for the figures.
    void battleSubmitted(const BattleSetup& setup);
    // The page asked for a battle that is not fought; message says why. The page stays as it is.
    void refused(const QString& message);
    // The page is going elsewhere: figures still on their way belong to the page it leaves.
    void leftPage();
    // The address could not be read; the navigation goes on to it, right after leftPage().
    void readFailed(const QString& message);

  protected:
    bool decideNavigation(const QUrl& url, NavigationType type, bool isMainFrame) override;
};

}  // namespace tavrel

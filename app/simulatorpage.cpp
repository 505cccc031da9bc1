/*
 * Sorts each navigation by what its address reads as. Returning false keeps the document, as for
 * accepted and refused battles; returning true lets the navigation go on, and leftPage() is
 * emitted first.
 */
#include "app/simulatorpage.h"

#include <exception>

#include "simbridge/request.h"

namespace tavrel {

SimulatorPage::SimulatorPage(QObject* parent) : WebPage(parent) {}

bool SimulatorPage::decideNavigation(const QUrl& url, NavigationType type, bool isMainFrame) {
    Q_UNUSED(type);
    Q_UNUSED(isMainFrame);
    RequestReading request;
    bool read = false;
    QString failure;
    // Only the reading sits inside the try: the failure is kept and reported afterwards, so an
    // exception from a receiver of the signals is not taken for an unreadable address.
    try {
        request = readRequest(addressText(url).toStdString());
        read = true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = tr("Неизвестная ошибка");
    }
    if (!read) {
        // The page goes on to the address it asked for; the player learns why nothing was fought.
        emit leftPage();
        emit readFailed(failure);
        return true;
    }
    switch (request.kind) {
        case RequestKind::Refused:
            emit refused(QString::fromStdString(request.refusal));
            return false;
        case RequestKind::Accepted:
            emit battleSubmitted(request.setup);
            return false;
        case RequestKind::NotARequest:
            break;
    }
    emit leftPage();
    return true;
}

}  // namespace tavrel

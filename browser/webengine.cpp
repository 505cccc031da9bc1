#include "browser/webengine.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <unistd.h>

namespace tavrel {

namespace {

// The engine reads Chromium's switches from here when it starts, split at spaces; of a switch
// given twice the last one counts, so ours go before whatever the user set.
void putChromiumSwitchFirst(const QByteArray& flag) {
    constexpr char kVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
    const QByteArray user = qgetenv(kVariable);
    qputenv(kVariable, user.isEmpty() ? flag : flag + ' ' + user);
}

}  // namespace

void prepareWebEngine() {
    // The switch rather than QTWEBENGINE_DISABLE_SANDBOX, after which the engine reports at every
    // start that the user turned the sandbox off.
    if (geteuid() == 0) {
        putChromiumSwitchFirst("--no-sandbox");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void setWebEngineVerbose(bool verbose) {
    if (verbose) {
        // The engine's Chromium keeps its log to itself unless this switch is given.
        putChromiumSwitchFirst("--enable-logging=stderr");
        return;
    }
    // Chromium writes its errors to the terminal even without the log switch (a GPU context that
    // the display refuses at start, which the engine then works around): only fatal ones stay.
    putChromiumSwitchFirst("--log-level=3");
    // QT_LOGGING_RULES is read after the rules set here, so a user's rule for the category wins.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

}  // namespace tavrel

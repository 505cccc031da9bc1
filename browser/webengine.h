#pragma once

#include <QByteArray>
#include <QCoreApplication>

#include <unistd.h>

namespace tavrel {

// What the web engine needs before the application object exists. As root, Chromium refuses to
// start with its sandbox on; players never run as root, and for them the sandbox stays on.
inline void prepareWebEngine() {
    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

}  // namespace tavrel

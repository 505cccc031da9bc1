#include "app/dialogs.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <exception>

namespace {

QString boxTitle() {
    return QCoreApplication::applicationName();
}

// Failure texts carry what pages and sites wrote (a script's error, a version field); left to
// guess, the box would render markup in them and offer their links for opening.
void showPlain(QMessageBox::Icon icon, const QString& text, QWidget* parent) {
    QMessageBox box(icon, boxTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void Dialogs::error(const QString& message) {
    showPlain(QMessageBox::Critical, message, m_parent);
}

void Dialogs::message(const QString& text) {
    showPlain(QMessageBox::NoIcon, text, m_parent);
}

std::optional<QString> Dialogs::inputQuery(const QString& caption, const QString& prompt,
                                           const QString& text) {
    bool ok = false;
    const QString result =
        QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, text, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return result;
}

void Dialogs::terminate() {
    // Queued, so that whatever asked for it finishes first and the main loop itself ends.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

void Dialogs::guard(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        error(QString::fromUtf8(e.what()));
    } catch (...) {
        error(QCoreApplication::translate("Dialogs", "Неизвестная ошибка"));
    }
}

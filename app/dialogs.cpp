#include "app/dialogs.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

#include <exception>

namespace {

QString boxTitle() {
    return QCoreApplication::applicationName();
}

}  // namespace

void Dialogs::error(const QString& message) {
    QMessageBox box(QMessageBox::Critical, boxTitle(), message, QMessageBox::Ok, m_parent);
    box.exec();
}

void Dialogs::message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, boxTitle(), text, QMessageBox::Ok, m_parent);
    box.exec();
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

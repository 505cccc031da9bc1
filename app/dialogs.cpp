#include "app/dialogs.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

#include <exception>
#include <limits>

namespace tavrel {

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

Dialogs::Dialogs(QWidget* parent)
    : m_parent(parent),
      m_reports(ReportQueue::Box{[this](const QString& text) { openErrorBox(text); },
                                 [this](const QString& text) { setErrorBoxText(text); }, nullptr}) {
}

Dialogs::~Dialogs() {
    // Its close would report to a queue that is gone.
    delete m_errorBox.data();
}

void Dialogs::error(const QString& message) {
    m_reports.report(message);
}

void Dialogs::openErrorBox(const QString& text) {
    if (QThread::currentThread()->loopLevel() == 0) {
        // No event loop runs yet (a failure before the window exists, just before the program
        // ends): a box that does not wait would never be seen.
        showPlain(QMessageBox::Critical, text, m_parent);
        errorBoxClosed();
        return;
    }
    // Shown, not executed: exec() would run a loop of its own, inside which the next failure
    // would open its box, and so on without end while a page keeps failing.
    auto* box = new QMessageBox(QMessageBox::Critical, boxTitle(), text, QMessageBox::Ok, m_parent);
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [this, box] {
        box->deleteLater();
        errorBoxClosed();
    });
    m_errorBox = box;
    box->show();
}

void Dialogs::setErrorBoxText(const QString& text) {
    if (m_errorBox)
        m_errorBox->setText(text);
}

void Dialogs::message(const QString& text) {
    showPlain(QMessageBox::NoIcon, text, m_parent);
}

std::optional<QString> Dialogs::askForText(const QString& caption, const QString& prompt,
                                           const QString& text) {
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    // A battle link can be far longer than a line edit's default limit of 32767 characters, which
    // would cut it without a word.
    // The dialog's layout fixes its size from its contents, so the room for a whole link (and for
    // the caption, which is cut short otherwise) is given to the field.
    const QMargins margins =
        dialog.layout() != nullptr ? dialog.layout()->contentsMargins() : QMargins();
    for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
        field->setMaxLength(std::numeric_limits<int>::max());
        field->setMinimumWidth(kLinkDialogWidth - margins.left() - margins.right());
    }
    dialog.setTextValue(text);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

bool Dialogs::confirm(const QString& caption, const QString& question) {
    return QMessageBox::question(m_parent, caption, question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void Dialogs::requestQuit() {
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

}  // namespace tavrel

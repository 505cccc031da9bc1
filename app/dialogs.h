#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "app/reportqueue.h"

class QMessageBox;
class QWidget;

namespace tavrel {

// The one place that talks to the player in message boxes, and the program's default error
// handler. Everything else reports through it, so tests substitute a subclass that records the
// calls instead of opening modal boxes.
class Dialogs {
  public:
    explicit Dialogs(QWidget* parent = nullptr);
    virtual ~Dialogs();
    Dialogs(const Dialogs&) = delete;
    Dialogs& operator=(const Dialogs&) = delete;

    // The window that owns the boxes; null centres them on the screen.
    void setParentWidget(QWidget* parent) { m_parent = parent; }
    QWidget* parentWidget() const { return m_parent; }

    // The default error handler: the message in a box with a stop icon and an OK button; the
    // program runs on afterwards. Returns at once: the box opens when no other failure box is
    // open, and the reports queue behaves as ReportQueue says.
    virtual void error(const QString& message);
    // A plain message box with an OK button.
    virtual void message(const QString& text);
    // A modal single-line input with OK and Cancel; the edited text on OK, nullopt on Cancel.
    // The field takes a text of any length and the dialog is wide enough for a whole link.
    virtual std::optional<QString> askForText(const QString& caption, const QString& prompt,
                                              const QString& text);
    // A modal question with Yes and No, No the default, for a step that cannot be undone; true on
    // Yes.
    virtual bool confirm(const QString& caption, const QString& question);
    // Asks the application to quit once control is back in its event loop.
    virtual void requestQuit();

    // Runs an event handler's body and hands any exception that escapes it to error(), so that no
    // exception ever unwinds through Qt's event loop.
    void guard(const std::function<void()>& body);

    ReportQueue& reports() { return m_reports; }

    static constexpr int kLinkDialogWidth = 600;

  protected:
    // The failure box of the queue: opens it and returns without waiting; errorBoxClosed() must
    // follow once the player has closed it.
    virtual void openErrorBox(const QString& text);
    virtual void setErrorBoxText(const QString& text);
    void errorBoxClosed() { m_reports.boxClosed(); }

  private:
    QWidget* m_parent = nullptr;
    ReportQueue m_reports;
    QPointer<QMessageBox> m_errorBox;
};

}  // namespace tavrel

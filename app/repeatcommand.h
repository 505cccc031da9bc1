#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

#include "simbridge/request_setup.h"

class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace tavrel {

// A word as a POSIX shell reads it back: as it is when it holds only characters the shell takes
// literally, else in single quotes, a quote in it written as '\''.
QString shellQuoted(const QString& word);

// The tavrel-battle command lines that fight what the window fought once more, whole, the
// request's address quoted for the shell: the request's battles (the page's figures), and one
// battle of them with its round-by-round report.
QString requestCommand(const BattleSetup& setup, std::int64_t runs, std::uint64_t seed);
QString replayCommand(const BattleSetup& setup, std::uint64_t seed, std::int64_t battle);

// A command to repeat in a terminal: the whole of it in a read-only field that wraps it to its
// width, to read or select, and «Копировать», which puts it on the clipboard and says so on the
// button for a moment. Hidden while it has no command.
class RepeatCommandView : public QWidget {
    Q_OBJECT

  public:
    static inline const QString kCopyCaption = QStringLiteral("Копировать команду");
    static inline const QString kCopiedCaption = QStringLiteral("Скопировано");
    // How long the button says that the command was copied.
    static constexpr int kCopiedMs = 2000;

    explicit RepeatCommandView(QWidget* parent = nullptr);

    // An empty command hides the view.
    void setCommand(const QString& command);
    QString command() const;

    QPlainTextEdit* commandField = nullptr;
    QPushButton* copyButton = nullptr;

  signals:
    void copied(const QString& command);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void copy();
    // As tall as the wrapped command, up to a few lines; more scroll.
    void fitHeight();

    QTimer* m_copiedShown = nullptr;
};

}  // namespace tavrel

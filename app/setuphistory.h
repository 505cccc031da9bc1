#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

#include "app/history.h"

class QTreeWidget;

namespace tavrel {

class Dialogs;
class NoticeBar;
class WebBrowser;
struct FoughtRequest;
struct LinkPrefixes;

// The history of fought set-ups as the window shows it: the store behind it, its list in the
// statistics panel, an entry reopened in the simulator page, and emptying it once the player has
// said yes. A file set aside or a history not saved is a notice that stays until the player
// closes it (a failure to save until a later save works); the rest goes to the status bar. Only
// the question is a box.
class SetupHistory {
  public:
    // The window's parts it works on.
    struct Targets {
        QTreeWidget* list = nullptr;      // the panel's history list, newest first
        WebBrowser* simulator = nullptr;  // the simulator's browser, where an entry reopens
        NoticeBar* notices = nullptr;     // above the pages
    };
    using StatusNote = std::function<void(const QString& text)>;

    static inline const QString kClearCaption = QStringLiteral("Очистить историю");
    static inline const QString kClearQuestion =
        QStringLiteral("Удалить из истории все бои? Это нельзя отменить.");
    static inline const QString kNotReady =
        QStringLiteral("Симулятор ещё не готов открыть бой из истории.");
    // The topic of the notice that the history is not saved.
    static inline const QString kUnsavedTopic = QStringLiteral("history-unsaved");
    enum Column { kTimeColumn, kSummaryColumn, kBattlesColumn, kWinColumn, kLossColumn };

    // folder: where the history file lives; empty means the user's data folder.
    SetupHistory(Targets targets, Dialogs& dialogs, const LinkPrefixes& prefixes, StatusNote status,
                 const QString& folder, const QString& separator);

    // Reads the file and fills the list; a file that could not be used is reported once.
    void load();
    // Puts a request fought at time first; a failure to save is reported, never swallowed. A
    // set-up without a unit on either side is not kept: there is nothing to find again in it.
    void add(const FoughtRequest& request, const QDateTime& time);
    // Opens the set-up of the list's row in the simulator page with its fields filled, unfought.
    void reopen(int row);
    // «Очистить историю»: empties the history after a yes.
    void clearAsked();

    const HistoryStore& store() const { return m_store; }

  private:
    void fill();
    void report(const HistoryStore::Outcome& outcome);

    Targets m_targets;
    Dialogs& m_dialogs;
    const LinkPrefixes& m_prefixes;
    StatusNote m_status;
    HistoryStore m_store;
    QString m_separator;
};

}  // namespace tavrel

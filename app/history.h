#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace tavrel {

struct BattleSetup;
struct PageFigures;
struct Tally;

// One fought request as the history keeps it.
struct HistoryEntry {
    QDateTime time;           // when it was fought, in UTC
    QString summary;          // the set-up's one-line summary
    QString query;            // the set-up's keys, enough to reopen or share it
    qint64 battles = 0;       // battles fought for the request
    double winChance = 0;     // per cent of those battles the attacker won
    double attackerLoss = 0;  // mean loss of the attacker, both resources
    double defenderLoss = 0;  // mean loss of the defender, both resources

    // The entry for a request: its set-up, the tally of its battles and the figures shown.
    static HistoryEntry fromRequest(const BattleSetup& setup, const Tally& tally,
                                    const PageFigures& figures, const QDateTime& time);

    bool operator==(const HistoryEntry&) const = default;
};

// The set-ups fought in the window, newest first, kept in one JSON file in a folder of their own.
// Every change is written at once and atomically, so the file is always either the old history or
// the new one. Messages are Russian status texts for the window to show; nothing here opens a
// dialog.
class HistoryStore {
  public:
    static constexpr qsizetype kCapacity = 200;
    static inline const QString kFileName = QStringLiteral("history.json");

    // folder: where the file lives; tests pass a folder of their own.
    explicit HistoryStore(QString folder = defaultFolder());

    // The user's data folder for this application.
    static QString defaultFolder();

    QString filePath() const;
    const QList<HistoryEntry>& entries() const { return m_entries; }

    // Replaces the entries with the file's. A missing file is an empty history with nothing to
    // report. A file that cannot be used (unreadable, not JSON, not a history) is renamed aside,
    // never over an earlier aside file, and the history starts empty; the text returned says so
    // and names the aside file. Empty when there is nothing to report.
    std::optional<QString> load();

    // Puts entry first, drops the oldest past the capacity, and writes the file. When writing
    // fails the entry stays in the list and the text says that the history was not saved.
    std::optional<QString> add(HistoryEntry entry);

    // Empties the history and writes the empty file.
    std::optional<QString> clear();

  private:
    std::optional<QString> save() const;
    std::optional<QString> setAside(const QString& reason);

    QString m_folder;
    QList<HistoryEntry> m_entries;
    // Set when a file that could not be read could not be moved aside either: writing would
    // destroy the only copy of it, so nothing is written until a later load succeeds.
    bool m_keepFile = false;
};

}  // namespace tavrel

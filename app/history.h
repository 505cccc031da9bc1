#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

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
// the new one. Several programs may share the folder: each change re-reads the file under a lock
// file and merges into it what this store added or cleared, so no writer drops another's entries.
// Messages are Russian texts for the window to show; nothing here opens a dialog.
class HistoryStore {
  public:
    static constexpr qsizetype kCapacity = 200;
    // The largest file that is read. The largest entry the program can write (every count and
    // level at its longest, see history_test) takes under 2 KiB, so a full history stays under
    // 400 KiB; a longer file was not written by this program, and only its first part is read.
    static constexpr qint64 kMaxFileBytes = 2 * 1024 * 1024;
    static inline const QString kFileName = QStringLiteral("history.json");

    // What an operation has to tell the player.
    struct Outcome {
        // A damaged file was found and set aside (or could not be): what was kept, and where the
        // file lies. Empty when the file was sound.
        QString setAside;
        // Why the history shown is not all in the file; empty when it is.
        QString unsaved;
        // The file was written and holds what is shown.
        bool saved = false;

        bool operator==(const Outcome&) const = default;
    };

    // folder: where the file lives; tests pass a folder of their own.
    explicit HistoryStore(QString folder = defaultFolder());

    // The user's data folder for this application.
    static QString defaultFolder();

    QString filePath() const;
    const QList<HistoryEntry>& entries() const { return m_entries; }

    // Replaces the entries with the file's. A missing file is an empty history with nothing to
    // report. Every entry that can be read is kept; a file with anything that cannot (a bad
    // entry, a file cut short, not JSON, not a history, too long, not a regular file) is renamed
    // aside, never over an earlier aside file, the entries kept from it are written anew, and
    // setAside says how many were kept and names the aside file.
    Outcome load();

    // Puts entry first and writes the file, merged with what other writers have added meanwhile
    // and cut to the capacity. When writing fails the entry stays listed, unsaved says why, and
    // the next change that writes takes it along.
    Outcome add(HistoryEntry entry);

    // Removes the entries listed here from the history and the file. An entry another writer
    // added that this store has not listed yet stays: the player clears what they saw.
    Outcome clear();

    // How long a change waits for another writer to finish with the file, in milliseconds.
    void setLockWait(int milliseconds) { m_lockWaitMs = milliseconds; }

  private:
    Outcome commit(bool write);
    QList<HistoryEntry> merged(const QList<HistoryEntry>& base) const;
    QString setAside(const QString& reason, const QList<HistoryEntry>& kept, qsizetype total);
    QString save(const QList<HistoryEntry>& entries) const;

    QString m_folder;
    QList<HistoryEntry> m_entries;
    // Added here and not in the file yet, newest first.
    QList<HistoryEntry> m_unsaved;
    // Cleared here and maybe still in the file.
    QList<HistoryEntry> m_removed;
    // Set when a file that could not be read could not be moved aside either: writing would
    // destroy the only copy of it, so nothing is written until a later load succeeds.
    bool m_keepFile = false;
    int m_lockWaitMs = 300;
};

}  // namespace tavrel

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "app/history.h"

namespace tavrel {

// The history file's bytes on disk: reading them within bounds, and what they hold.

// What a look at the path found.
struct HistoryBytes {
    enum class Kind {
        Missing,  // nothing there: an empty history
        Read,     // a regular file, its bytes (its first `limit` bytes when it is longer)
        Refused,  // something that is not read: why is in reason
    };
    Kind kind = Kind::Missing;
    QByteArray bytes;
    bool cut = false;  // the file is longer than the limit; bytes holds its beginning
    QString reason;    // Russian, for Refused
};

// Reads path if it is a regular file, at most limit bytes of it. A FIFO, a device, a socket or a
// folder in its place is refused without reading, and opening never waits for a writer.
HistoryBytes readHistoryBytes(const QString& path, qint64 limit);

// The entries a history file's bytes give, and what was wrong with them.
struct ParsedHistory {
    QList<HistoryEntry> entries;  // the readable ones, in file order, at most the store's cap
    bool damaged = false;         // something could not be read: the file is to be set aside
    QString reason;               // Russian: what was wrong, when damaged
    // How many entries the file held, when that is known (the list was read to its end); -1
    // when the file breaks off or is not JSON, so only the complete entries before that count.
    qsizetype total = -1;
};

// Reads a history file. Each entry is checked on its own: a bad one is left out and the others
// kept. Bytes that are not JSON as a whole (a file cut short) are scanned for the entries that
// are complete before the fault. A file of another version, or of another shape, gives nothing.
ParsedHistory parseHistory(const QByteArray& bytes);

// The file's text for entries, as the store writes it.
QByteArray historyJson(const QList<HistoryEntry>& entries);

// A file error as the player reads it, in Russian, from the errno value of the failed call.
QString fileErrorText(int errnoValue);

}  // namespace tavrel

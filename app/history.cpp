#include "app/history.h"

#include "app/historyfile.h"
#include "simbridge/figures.h"
#include "simbridge/page_query.h"
#include "simbridge/plain_text.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>

namespace tavrel {

namespace {

// One fought request, whichever writer listed it: fought at the same millisecond with the same
// set-up.
bool sameFight(const HistoryEntry& a, const HistoryEntry& b) {
    return a.time == b.time && a.query == b.query;
}

bool listed(const QList<HistoryEntry>& list, const HistoryEntry& entry) {
    return std::any_of(list.begin(), list.end(),
                       [&](const HistoryEntry& e) { return sameFight(e, entry); });
}

// newer goes in among base by time, before base's entries of the same time (both lists are
// newest first); an entry in removed, or one already taken, is left out; at most the capacity.
QList<HistoryEntry> mergeFights(const QList<HistoryEntry>& newer, const QList<HistoryEntry>& base,
                                const QList<HistoryEntry>& removed) {
    QList<HistoryEntry> result;
    qsizetype n = 0;
    qsizetype b = 0;
    while ((n < newer.size() || b < base.size()) && result.size() < HistoryStore::kCapacity) {
        const bool takeNewer =
            b == base.size() || (n < newer.size() && newer[n].time >= base[b].time);
        const HistoryEntry& next = takeNewer ? newer[n++] : base[b++];
        if (!listed(removed, next) && !listed(result, next))
            result.append(next);
    }
    return result;
}

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

}  // namespace

HistoryEntry HistoryEntry::fromRequest(const BattleSetup& setup, const Tally& tally,
                                       const PageFigures& figures, const QDateTime& time) {
    HistoryEntry entry;
    entry.time = time.toUTC();
    entry.summary = QString::fromStdString(setupSummary(setup));
    entry.query = QString::fromStdString(setupQuery(setup));
    entry.battles = tally.runs;
    // The page's own figure is rounded to whole per cent; the list can show more of a sample.
    entry.winChance = tally.runs > 0 ? static_cast<double>(tally.attackerWins) * 100.0 /
                                           static_cast<double>(tally.runs)
                                     : 0.0;
    entry.attackerLoss = static_cast<double>(figures.attackerLossTotal);
    entry.defenderLoss = static_cast<double>(figures.defenderLossTotal);
    return entry;
}

HistoryStore::HistoryStore(QString folder) : m_folder(std::move(folder)) {}

QString HistoryStore::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString HistoryStore::filePath() const {
    return QDir(m_folder).filePath(kFileName);
}

HistoryStore::Outcome HistoryStore::load() {
    m_entries.clear();
    m_unsaved.clear();
    m_removed.clear();
    m_keepFile = false;

    // A sound file, or none, needs no lock: writers only ever replace the file whole.
    const HistoryBytes bytes = readHistoryBytes(filePath(), kMaxFileBytes);
    if (bytes.kind == HistoryBytes::Kind::Missing)
        return {};
    if (bytes.kind == HistoryBytes::Kind::Read && !bytes.cut) {
        ParsedHistory parsed = parseHistory(bytes.bytes);
        if (!parsed.damaged) {
            m_entries = std::move(parsed.entries);
            return {};
        }
    }
    // Anything else is dealt with under the lock, where no other writer replaces it meanwhile.
    return commit(false);
}

HistoryStore::Outcome HistoryStore::add(HistoryEntry entry) {
    m_unsaved.prepend(std::move(entry));
    if (m_unsaved.size() > kCapacity)
        m_unsaved.resize(kCapacity);
    return commit(true);
}

HistoryStore::Outcome HistoryStore::clear() {
    for (const HistoryEntry& entry : std::as_const(m_entries))
        if (!listed(m_removed, entry))
            m_removed.append(entry);
    m_unsaved.clear();
    m_entries.clear();
    return commit(true);
}

QList<HistoryEntry> HistoryStore::merged(const QList<HistoryEntry>& base) const {
    return mergeFights(m_unsaved, base, m_removed);
}

HistoryStore::Outcome HistoryStore::commit(bool write) {
    Outcome outcome;
    const QString path = native(filePath());
    const auto notSaved = [&](const QString& reason) {
        m_entries = merged(m_entries);
        if (write)
            outcome.unsaved =
                QStringLiteral("Историю не удалось сохранить в %1: %2.").arg(path, reason);
        return outcome;
    };
    if (m_keepFile) {
        m_entries = merged(m_entries);
        if (write)
            outcome.unsaved =
                QStringLiteral("История не сохранена: файл %1 не прочитан и не будет перезаписан.")
                    .arg(path);
        return outcome;
    }
    if (!QDir().mkpath(m_folder))
        return notSaved(QStringLiteral("не удалось создать папку"));

    QLockFile lock(filePath() + QStringLiteral(".lock"));
    if (!lock.tryLock(m_lockWaitMs)) {
        const QString reason = lock.error() == QLockFile::LockFailedError
                                   ? QStringLiteral("файл занят другой копией программы")
                                   : QStringLiteral("не удалось создать файл блокировки");
        if (!write) {
            // A damaged file that cannot be set aside now stays as it is, and so does the
            // history: what can be read of it is shown.
            const HistoryBytes bytes = readHistoryBytes(filePath(), kMaxFileBytes);
            m_entries = parseHistory(bytes.bytes).entries;
            m_keepFile = true;
            outcome.setAside =
                QStringLiteral(
                    "Историю не удалось прочитать целиком, а файл %1 не удалось переименовать "
                    "(%2). История не будет сохраняться, пока файл на месте.")
                    .arg(path, reason);
            return outcome;
        }
        return notSaved(reason);
    }

    // The file as the other writers left it.
    QList<HistoryEntry> file;
    const HistoryBytes bytes = readHistoryBytes(filePath(), kMaxFileBytes);
    if (bytes.kind != HistoryBytes::Kind::Missing) {
        ParsedHistory parsed;
        if (bytes.kind == HistoryBytes::Kind::Refused) {
            parsed.damaged = true;
            parsed.reason = bytes.reason;
        } else {
            parsed = parseHistory(bytes.bytes);
            if (bytes.cut) {
                parsed.damaged = true;
                parsed.reason = QStringLiteral("файл длиннее %1 МиБ").arg(kMaxFileBytes >> 20);
                parsed.total = -1;
            }
        }
        if (!parsed.damaged) {
            file = std::move(parsed.entries);
        } else {
            outcome.setAside = setAside(parsed.reason, parsed.entries, parsed.total);
            // What was kept goes into the new file as if added here, so that a failure to write
            // it leaves it to the next change, not to the aside file alone.
            m_unsaved = mergeFights(m_unsaved, parsed.entries, m_removed);
            if (m_keepFile) {
                m_entries = merged({});
                return outcome;
            }
            write = write || !m_unsaved.isEmpty();
        }
    }

    const QList<HistoryEntry> result = merged(file);
    m_entries = result;
    if (!write)
        return outcome;
    const QString error = save(result);
    if (!error.isEmpty()) {
        outcome.unsaved = QStringLiteral("Историю не удалось сохранить в %1: %2.").arg(path, error);
        return outcome;
    }
    m_unsaved.clear();
    m_removed.clear();
    outcome.saved = true;
    return outcome;
}

QString HistoryStore::setAside(const QString& reason, const QList<HistoryEntry>& kept,
                               qsizetype total) {
    const QString count = total >= 0 ? QStringLiteral("%1 из %2").arg(kept.size()).arg(total)
                                     : QString::number(kept.size());
    // The time names the aside file so that several bad files stay apart and in order; a number
    // follows when one of that second already exists, and rename never replaces a file. A
    // hundred of them in one second means something else is at work: then the file stays put.
    const QDir folder(m_folder);
    const QString stamp =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString source = filePath();
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const QString name =
            attempt == 1 ? QStringLiteral("history-unreadable-%1.json").arg(stamp)
                         : QStringLiteral("history-unreadable-%1-%2.json").arg(stamp).arg(attempt);
        const QString target = folder.filePath(name);
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (!QFile::rename(source, target))
            break;
        if (kept.isEmpty())
            return QStringLiteral(
                       "Историю не удалось прочитать (%1). Файл сохранён как %2, "
                       "история начата заново.")
                .arg(reason, native(target));
        return QStringLiteral(
                   "История прочитана не полностью (%1): восстановлено записей: %2. Исходный "
                   "файл сохранён как %3.")
            .arg(reason, count, native(target));
    }
    m_keepFile = true;
    if (kept.isEmpty())
        return QStringLiteral(
                   "Историю не удалось прочитать (%1), и файл %2 не удалось переименовать. "
                   "История начата заново и не будет сохраняться, пока файл на месте.")
            .arg(reason, native(source));
    return QStringLiteral(
               "История прочитана не полностью (%1): восстановлено записей: %2, но файл %3 не "
               "удалось переименовать. История не будет сохраняться, пока файл на месте.")
        .arg(reason, count, native(source));
}

QString HistoryStore::save(const QList<HistoryEntry>& entries) const {
    // Qt's own texts for these failures are English; the cause is read from errno right after
    // the call that failed, as Qt itself reads it.
    const auto reason = [](const QString& fallback) {
        return errno != 0 ? fileErrorText(errno) : fallback;
    };
    QSaveFile file(filePath());
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return reason(QStringLiteral("файл не открывается для записи"));
    const QByteArray bytes = historyJson(entries);
    errno = 0;
    // Flushed before the commit: commit does not see a write that fails as the file closes (a
    // full disk), and would put the cut file in place of the history.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        QString why = reason(QStringLiteral("ошибка записи"));
        file.cancelWriting();
        return why;
    }
    errno = 0;
    if (!file.commit())
        return reason(QStringLiteral("файл не удалось заменить"));
    return {};
}

}  // namespace tavrel

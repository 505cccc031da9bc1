#include "app/history.h"

#include "simbridge/figures.h"
#include "simbridge/page_query.h"
#include "simbridge/plain_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace tavrel {

namespace {

// The layout of the file; a file of any other version is not read, so a newer program's history
// is set aside rather than misread.
constexpr int kFormatVersion = 1;

const QString kVersionKey = QStringLiteral("version");
const QString kEntriesKey = QStringLiteral("entries");
const QString kTimeKey = QStringLiteral("time");
const QString kSummaryKey = QStringLiteral("summary");
const QString kQueryKey = QStringLiteral("query");
const QString kBattlesKey = QStringLiteral("battles");
const QString kWinChanceKey = QStringLiteral("winChance");
const QString kAttackerLossKey = QStringLiteral("attackerLoss");
const QString kDefenderLossKey = QStringLiteral("defenderLoss");

QJsonObject toJson(const HistoryEntry& entry) {
    QJsonObject object;
    object.insert(kTimeKey, entry.time.toUTC().toString(Qt::ISODateWithMs));
    object.insert(kSummaryKey, entry.summary);
    object.insert(kQueryKey, entry.query);
    object.insert(kBattlesKey, entry.battles);
    object.insert(kWinChanceKey, entry.winChance);
    object.insert(kAttackerLossKey, entry.attackerLoss);
    object.insert(kDefenderLossKey, entry.defenderLoss);
    return object;
}

// A JSON number holds a battle count exactly up to 2^53, far beyond any request.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || std::abs(number) > 9007199254740992.0)
        return std::nullopt;
    return static_cast<qint64>(number);
}

std::optional<HistoryEntry> entryFromJson(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue time = object.value(kTimeKey);
    const QJsonValue summary = object.value(kSummaryKey);
    const QJsonValue query = object.value(kQueryKey);
    const std::optional<qint64> battles = wholeNumber(object.value(kBattlesKey));
    const QJsonValue winChance = object.value(kWinChanceKey);
    const QJsonValue attackerLoss = object.value(kAttackerLossKey);
    const QJsonValue defenderLoss = object.value(kDefenderLossKey);
    if (!time.isString() || !summary.isString() || !query.isString() || !battles || *battles < 1 ||
        !winChance.isDouble() || !attackerLoss.isDouble() || !defenderLoss.isDouble())
        return std::nullopt;

    HistoryEntry entry;
    entry.time = QDateTime::fromString(time.toString(), Qt::ISODateWithMs);
    if (!entry.time.isValid())
        return std::nullopt;
    entry.summary = summary.toString();
    entry.query = query.toString();
    entry.battles = *battles;
    entry.winChance = winChance.toDouble();
    entry.attackerLoss = attackerLoss.toDouble();
    entry.defenderLoss = defenderLoss.toDouble();
    return entry;
}

// The entries of a history file, or the reason it is not one.
struct Parsed {
    QList<HistoryEntry> entries;
    QString error;
};

Parsed parse(const QByteArray& bytes) {
    QJsonParseError jsonError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &jsonError);
    if (jsonError.error != QJsonParseError::NoError)
        return {{}, QStringLiteral("не JSON, ошибка на позиции %1").arg(jsonError.offset)};

    const QString wrongShape = QStringLiteral("не история");
    if (!document.isObject())
        return {{}, wrongShape};
    const QJsonObject root = document.object();
    if (wholeNumber(root.value(kVersionKey)) != kFormatVersion)
        return {{}, wrongShape};
    const QJsonValue list = root.value(kEntriesKey);
    if (!list.isArray())
        return {{}, wrongShape};

    Parsed parsed;
    for (const QJsonValue& value : list.toArray()) {
        std::optional<HistoryEntry> entry = entryFromJson(value);
        if (!entry)
            return {{}, wrongShape};
        parsed.entries.append(std::move(*entry));
    }
    // Only this program writes the file, never past the capacity; a longer list was edited by
    // hand, and its oldest part would have been dropped had it been fought here.
    if (parsed.entries.size() > HistoryStore::kCapacity)
        parsed.entries.resize(HistoryStore::kCapacity);
    return parsed;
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

std::optional<QString> HistoryStore::load() {
    m_entries.clear();
    m_keepFile = false;

    QFile file(filePath());
    if (!QFileInfo::exists(file.fileName()))
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        return setAside(file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return setAside(file.errorString());
    file.close();

    Parsed parsed = parse(bytes);
    if (!parsed.error.isEmpty())
        return setAside(parsed.error);
    m_entries = std::move(parsed.entries);
    return std::nullopt;
}

std::optional<QString> HistoryStore::setAside(const QString& reason) {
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
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(source, target))
            return QStringLiteral(
                       "Историю не удалось прочитать (%1). Файл сохранён как %2, "
                       "история начата заново.")
                .arg(reason, QDir::toNativeSeparators(target));
        break;
    }
    m_keepFile = true;
    return QStringLiteral(
               "Историю не удалось прочитать (%1), и файл %2 не удалось переименовать. "
               "История начата заново и не будет сохраняться, пока файл на месте.")
        .arg(reason, QDir::toNativeSeparators(source));
}

std::optional<QString> HistoryStore::add(HistoryEntry entry) {
    m_entries.prepend(std::move(entry));
    if (m_entries.size() > kCapacity)
        m_entries.resize(kCapacity);
    return save();
}

std::optional<QString> HistoryStore::clear() {
    m_entries.clear();
    return save();
}

std::optional<QString> HistoryStore::save() const {
    const QString path = QDir::toNativeSeparators(filePath());
    if (m_keepFile)
        return QStringLiteral("История не сохранена: файл %1 не прочитан и не будет перезаписан.")
            .arg(path);
    const auto failed = [&](const QString& reason) {
        return QStringLiteral("Историю не удалось сохранить в %1: %2").arg(path, reason);
    };

    if (!QDir().mkpath(m_folder))
        return failed(QStringLiteral("не удалось создать папку"));
    QJsonArray list;
    for (const HistoryEntry& entry : m_entries)
        list.append(toJson(entry));
    QJsonObject root;
    root.insert(kVersionKey, kFormatVersion);
    root.insert(kEntriesKey, list);

    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failed(reason);
    }
    if (!file.commit())
        return failed(file.errorString());
    return std::nullopt;
}

}  // namespace tavrel

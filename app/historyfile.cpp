#include "app/historyfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

const QString kWrongShape = QStringLiteral("не история");

QString damagedEntries(qsizetype bad) {
    return QStringLiteral("записей с ошибками: %1").arg(bad);
}

// A document that parsed as JSON: each entry of its list is read on its own.
ParsedHistory fromDocument(const QJsonDocument& document) {
    ParsedHistory parsed;
    parsed.damaged = true;
    parsed.reason = kWrongShape;
    if (!document.isObject())
        return parsed;
    const QJsonObject root = document.object();
    if (wholeNumber(root.value(kVersionKey)) != kFormatVersion)
        return parsed;
    const QJsonValue list = root.value(kEntriesKey);
    if (!list.isArray())
        return parsed;

    // Only this program writes the file, never past the capacity; a longer list was edited by
    // hand, and its oldest part, which would have been dropped had it been fought here, is not
    // read at all.
    const QJsonArray array = list.toArray();
    qsizetype bad = 0;
    for (const QJsonValue& value : array) {
        if (parsed.entries.size() == HistoryStore::kCapacity)
            break;
        std::optional<HistoryEntry> entry = entryFromJson(value);
        if (entry)
            parsed.entries.append(std::move(*entry));
        else
            ++bad;
    }
    parsed.damaged = bad > 0;
    parsed.reason = parsed.damaged ? damagedEntries(bad) : QString();
    parsed.total = array.size();
    return parsed;
}

// A lexical walk over JSON text that may break off anywhere: it finds where values end without
// judging them, so that the complete ones can be handed to the real parser one by one.
class Scanner {
  public:
    explicit Scanner(const QByteArray& bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_at >= m_bytes.size(); }
    qsizetype at() const { return m_at; }
    char peek() const { return m_bytes[m_at]; }
    QByteArray text(qsizetype from) const { return m_bytes.mid(from, m_at - from); }

    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\n' || peek() == '\r' || peek() == '\t'))
            ++m_at;
    }
    bool take(char c) {
        skipSpace();
        if (atEnd() || peek() != c)
            return false;
        ++m_at;
        return true;
    }
    // Past one value; false when the text ends first. Brackets are only counted: the parser
    // that reads the value's text checks that they match.
    bool skipValue() {
        skipSpace();
        if (atEnd())
            return false;
        const char first = peek();
        if (first == '"')
            return skipString();
        if (first == '{' || first == '[') {
            qsizetype depth = 0;
            while (!atEnd()) {
                const char c = peek();
                if (c == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                ++m_at;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        // A number or a word ends at a delimiter; one that meets the end may have been cut.
        while (!atEnd()) {
            const char c = peek();
            if (c == ',' || c == '}' || c == ']' || c == ' ' || c == '\n' || c == '\r' || c == '\t')
                return true;
            ++m_at;
        }
        return false;
    }

  private:
    bool skipString() {
        ++m_at;  // the opening quote
        while (!atEnd()) {
            const char c = peek();
            ++m_at;
            if (c == '\\')
                ++m_at;
            else if (c == '"')
                return true;
        }
        return false;
    }

    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};

// One JSON value on its own, or undefined when its text is not one.
QJsonValue parseValue(const QByteArray& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().size() != 1)
        return QJsonValue(QJsonValue::Undefined);
    return document.array().first();
}

// Bytes that are not JSON as a whole: the top object's members are walked up to the fault, and
// each complete element of the entries' list is read on its own. The program writes the list
// before the version, so a file cut short has often lost its version; a version that is there
// must be this one.
ParsedHistory scanBroken(const QByteArray& bytes, const QString& reason) {
    ParsedHistory parsed;
    parsed.damaged = true;
    parsed.reason = reason;
    QList<HistoryEntry> found;
    bool listSeen = false;
    qsizetype elements = 0;

    Scanner scan(bytes);
    if (!scan.take('{'))
        return parsed;
    while (true) {
        scan.skipSpace();
        const qsizetype keyAt = scan.at();
        if (scan.atEnd() || scan.peek() != '"' || !scan.skipValue())
            break;
        const QJsonValue key = parseValue(scan.text(keyAt));
        if (!key.isString() || !scan.take(':'))
            break;
        if (key.toString() == kEntriesKey) {
            if (!scan.take('['))
                return parsed;
            listSeen = true;
            bool listEnded = scan.take(']');
            while (!listEnded) {
                scan.skipSpace();
                const qsizetype valueAt = scan.at();
                if (!scan.skipValue())
                    break;
                // Past the capacity the entries are only counted: they would be dropped anyway.
                ++elements;
                if (found.size() < HistoryStore::kCapacity) {
                    std::optional<HistoryEntry> entry =
                        entryFromJson(parseValue(scan.text(valueAt)));
                    if (entry)
                        found.append(std::move(*entry));
                }
                if (scan.take(']'))
                    listEnded = true;
                else if (!scan.take(','))
                    break;
            }
            if (!listEnded)
                break;
            parsed.total = elements;
        } else {
            const qsizetype valueAt = scan.at();
            const bool complete = scan.skipValue();
            // A version cut short still tells another one, unless it is this one's beginning.
            const QByteArray version = scan.text(valueAt).trimmed();
            if (key.toString() == kVersionKey &&
                (complete ? wholeNumber(parseValue(version)) != kFormatVersion
                          : !QByteArray::number(kFormatVersion).startsWith(version)))
                return {{}, true, kWrongShape, -1};
            if (!complete)
                break;
        }
        if (!scan.take(','))
            break;
    }
    if (listSeen)
        parsed.entries = std::move(found);
    return parsed;
}

}  // namespace

HistoryBytes readHistoryBytes(const QString& path, qint64 limit) {
    HistoryBytes result;
    // Non-blocking, so that a FIFO in the file's place cannot hold the start waiting for a
    // writer; its type is then read from what was opened, not from the name, which could change
    // in between.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return result;
        result.kind = HistoryBytes::Kind::Refused;
        result.reason = fileErrorText(errno);
        return result;
    }
    const auto refuse = [&](const QString& reason) {
        ::close(fd);
        result.kind = HistoryBytes::Kind::Refused;
        result.reason = reason;
        return result;
    };
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return refuse(fileErrorText(errno));
    if (S_ISDIR(status.st_mode))
        return refuse(QStringLiteral("на месте файла папка"));
    if (S_ISFIFO(status.st_mode))
        return refuse(QStringLiteral("на месте файла канал FIFO"));
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return refuse(QStringLiteral("на месте файла устройство"));
    if (!S_ISREG(status.st_mode))
        return refuse(QStringLiteral("на месте файла не обычный файл"));

    // One byte past the limit tells a file that is longer, whatever its size said before.
    result.bytes.resize(std::min<qint64>(status.st_size, limit) + 1);
    qsizetype got = 0;
    while (got < result.bytes.size()) {
        const ssize_t n = ::read(fd, result.bytes.data() + got,
                                 static_cast<std::size_t>(result.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse(fileErrorText(errno));
        if (n == 0)
            break;
        got += n;
        // A file that grew since fstat: read on up to the limit.
        if (got == result.bytes.size() && got <= limit)
            result.bytes.resize(std::min<qint64>(2 * got, limit + 1));
    }
    ::close(fd);
    result.bytes.resize(got);
    if (got > limit) {
        result.bytes.resize(limit);
        result.cut = true;
    }
    result.kind = HistoryBytes::Kind::Read;
    return result;
}

ParsedHistory parseHistory(const QByteArray& bytes) {
    QJsonParseError jsonError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &jsonError);
    if (jsonError.error == QJsonParseError::NoError)
        return fromDocument(document);
    return scanBroken(bytes, QStringLiteral("не JSON, ошибка на позиции %1").arg(jsonError.offset));
}

QByteArray historyJson(const QList<HistoryEntry>& entries) {
    QJsonArray list;
    for (const HistoryEntry& entry : entries)
        list.append(toJson(entry));
    QJsonObject root;
    root.insert(kVersionKey, kFormatVersion);
    root.insert(kEntriesKey, list);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString fileErrorText(int errnoValue) {
    switch (errnoValue) {
        case EACCES:
        case EPERM:
            return QStringLiteral("нет прав доступа");
        case ENOENT:
            return QStringLiteral("нет такого файла или папки");
        case ENOTDIR:
            return QStringLiteral("часть пути не папка");
        case EISDIR:
            return QStringLiteral("на месте файла папка");
        case ENOSPC:
            return QStringLiteral("на диске нет места");
        case EFBIG:
            return QStringLiteral("файл слишком велик");
        case EDQUOT:
            return QStringLiteral("превышена квота диска");
        case EROFS:
            return QStringLiteral("диск только для чтения");
        case EIO:
            return QStringLiteral("ошибка ввода-вывода");
        case ELOOP:
            return QStringLiteral("слишком много символических ссылок");
        case ENAMETOOLONG:
            return QStringLiteral("слишком длинное имя");
        case EMFILE:
        case ENFILE:
            return QStringLiteral("открыто слишком много файлов");
        case ENOMEM:
            return QStringLiteral("не хватает памяти");
        case EBUSY:
        case ETXTBSY:
            return QStringLiteral("файл занят");
        default:
            return QStringLiteral("ошибка системы %1").arg(errnoValue);
    }
}

}  // namespace tavrel

#pragma once

#include <QString>
#include <QWidget>

class QCheckBox;
class QTableWidget;

namespace tavrel {

struct FoughtRequest;

// «По типам войск» in the statistics: whether requests count what each unit type did (kept
// between starts; the battles then take the engine's plain path), and for the last request that
// did, a row per side and type present with its means per battle: shots, rapid-fire repeats,
// shots drawn by a dome, shots without hull damage, shield and hull points taken, units it
// destroyed (by type in the tooltip) and its own units lost. Sorted by any column at a click on
// its header.
class TypeAccounting : public QWidget {
    Q_OBJECT

  public:
    static inline const QString kCountKey = QStringLiteral("statistics/countByType");
    static inline const QString kCountCaption =
        QStringLiteral("Считать по типам войск (медленнее)");

    TypeAccounting(const QString& separator, QWidget* parent = nullptr);

    bool counting() const;
    // The request's rows; a request that did not count them empties the table.
    void showRequest(const FoughtRequest& fought);

    QCheckBox* countBox() const { return m_count; }
    const QTableWidget* table() const { return m_table; }

  signals:
    void countingChanged(bool counting);

  private:
    QString m_separator;
    QCheckBox* m_count = nullptr;
    QTableWidget* m_table = nullptr;
};

}  // namespace tavrel

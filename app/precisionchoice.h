#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "simbridge/precision.h"

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;

namespace tavrel {

// «до точности ±X %» beside «Боёв:»: whether the simulator's requests fight to a precision in
// place of the count of battles, the precision (0.1 to 10 percentage points, default 1) and the
// most battles (default 1 000 000); all three kept between starts. The count's box is greyed
// while the precision stands in for it.
class PrecisionChoice : public QObject {
    Q_OBJECT

  public:
    struct Widgets {
        QCheckBox* enabled = nullptr;  // «до точности ±»
        QDoubleSpinBox* halfWidth = nullptr;
        QSpinBox* most = nullptr;  // «не больше N боёв»
        QSpinBox* runs = nullptr;  // «Боёв:», greyed while the precision is chosen
    };

    static inline const QString kEnabledKey = QStringLiteral("simulator/toPrecision");
    static inline const QString kHalfWidthKey = QStringLiteral("simulator/precision");
    static inline const QString kMostKey = QStringLiteral("simulator/precisionMostBattles");
    // The most battles the window lets a request fight to a precision: every battle's values are
    // kept for the statistics, about 50 bytes each.
    static constexpr int kLeastMost = 100;
    static constexpr int kMostMost = 10'000'000;

    PrecisionChoice(const Widgets& widgets, QObject* parent = nullptr);

    // The precision chosen, or nothing for the count of battles.
    std::optional<PrecisionGoal> goal() const;

    // What a request fought to a precision took, for the status bar and the statistics: "Боёв:
    // 12 300 до точности ±1 % (достигнута ±0,98 %)", or where the most battles ended it first,
    // what they reached instead.
    static QString reachedText(const PrecisionReached& precision, const QString& separator);

  signals:
    void changed(std::optional<PrecisionGoal> goal);

  private:
    void save();

    Widgets m_widgets;
};

}  // namespace tavrel

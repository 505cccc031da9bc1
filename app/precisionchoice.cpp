/*
 * Ties four widgets it is handed to the stored settings and to the precision goal of a request.
 * The constructor sets their ranges, fills them from QSettings and only then connects them; from
 * there each change passes through save(), which stores the three values and emits what goal()
 * makes of them. reachedText() stands apart and words a finished request's result.
 */
#include "app/precisionchoice.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

#include "app/grouping.h"

namespace tavrel {

// The widget pointers are copied and used without a null check, so all four must be set and
// outlive this object.
PrecisionChoice::PrecisionChoice(const Widgets& widgets, QObject* parent)
    : QObject(parent), m_widgets(widgets) {
    QDoubleSpinBox* half = m_widgets.halfWidth;
    half->setRange(kLeastHalfWidth, kMostHalfWidth);
    half->setDecimals(1);
    half->setSingleStep(0.1);
    half->setSuffix(QStringLiteral(" %"));
    half->setToolTip(
        tr("Бои идут блоками, пока 95 % интервал каждого исхода не станет не шире "
           "±X процентных пунктов"));
    QSpinBox* most = m_widgets.most;
    most->setRange(kLeastMost, kMostMost);
    groupLikeFigures(*most);
    most->setPrefix(tr("не больше "));
    most->setSuffix(tr(" боёв"));
    most->setToolTip(tr("Сколько боёв самое большее, если точность так и не достигнута"));

    // Hand-edited settings out of range land on the nearest end.
    const QSettings settings;
    half->setValue(settings.value(kHalfWidthKey, kDefaultHalfWidth).toDouble());
    most->setValue(static_cast<int>(
        settings.value(kMostKey, static_cast<qlonglong>(kDefaultMostBattles)).toLongLong()));
    // Nothing is connected yet, so filling the boxes neither writes the settings back nor emits
    // changed().
    m_widgets.enabled->setChecked(settings.value(kEnabledKey, false).toBool());
    const auto follow = [this] {
        const bool on = m_widgets.enabled->isChecked();
        m_widgets.halfWidth->setEnabled(on);
        m_widgets.most->setEnabled(on);
        m_widgets.runs->setEnabled(!on);
    };
    // Called once by hand to set the greying for the restored state.
    follow();
    // Slots run in the order of connection: the boxes are greyed or freed before save() emits
    // changed().
    connect(m_widgets.enabled, &QCheckBox::toggled, this, follow);
    connect(m_widgets.enabled, &QCheckBox::toggled, this, &PrecisionChoice::save);
    connect(half, &QDoubleSpinBox::valueChanged, this, &PrecisionChoice::save);
    connect(most, &QSpinBox::valueChanged, this, &PrecisionChoice::save);
}

std::optional<PrecisionGoal> PrecisionChoice::goal() const {
    if (!m_widgets.enabled->isChecked())
        return std::nullopt;
    // The box shows one decimal; its value is the one shown.
    const double half = std::round(m_widgets.halfWidth->value() * 10) / 10;
    return PrecisionGoal{half, m_widgets.most->value(), kPrecisionBlock};
}

QString PrecisionChoice::reachedText(const PrecisionReached& p, const QString& separator) {
    // The widest interval counts, as the goal holds for every outcome: half-widths of 0.4, 0.98
    // and 0.7 give 0.98. The list must not be empty.
    const double reached = *std::max_element(p.halfWidths.begin(), p.halfWidths.end());
    const QString goal = groupDecimal(p.goal, 2, separator);
    const QString got = groupDecimal(reached, 2, separator);
    if (p.mostReached)
        return tr("Боёв: %1 (наибольшее число), точность ±%2 % вместо ±%3 %")
            .arg(groupThousands(p.battles), got, goal);
    return tr("Боёв: %1 до точности ±%2 % (достигнута ±%3 %)")
        .arg(groupThousands(p.battles), goal, got);
}

void PrecisionChoice::save() {
    QSettings settings;
    settings.setValue(kEnabledKey, m_widgets.enabled->isChecked());
    settings.setValue(kHalfWidthKey, m_widgets.halfWidth->value());
    settings.setValue(kMostKey, m_widgets.most->value());
    emit changed(goal());
}

}  // namespace tavrel

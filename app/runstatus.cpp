#include "app/runstatus.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>

#include <algorithm>
#include <limits>
#include <optional>

#include "app/grouping.h"
#include "app/precisionchoice.h"
#include "engine/game_rules.h"
#include "simbridge/statistics.h"

namespace tavrel {

namespace {

// m:ss, or h:mm:ss once an hour has gone.
QString elapsedText(std::int64_t ms) {
    // Whole seconds, rounded down: 65999 ms gives "1:05", and 3725000 ms gives 3725 s, shown as
    // "1:02:05".
    const std::int64_t seconds = ms / 1000;
    const auto two = [](std::int64_t v) {
        return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    };
    if (seconds >= 3600)
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600)
            .arg(two(seconds / 60 % 60), two(seconds % 60));
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(two(seconds % 60));
}

// The widest texts the counters are sized for: shots of up to a thousand million million (ten
// thousand battles of 50 000 000 units go past a million million) and ten hours.
constexpr std::int64_t kWidestShots = 999'999'999'999'999;
constexpr char kWidestElapsed[] = "00:00:00";

// The status bar's widgets stand from its right edge; a counter that widens as it grows would
// push the progress bar left on every new digit. It gets the width of its widest text once and
// only grows past it for a figure larger still.
void holdWidth(QLabel* label, const QString& widest) {
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(widest) + 2 * label->margin() +
                           2 * label->frameWidth());
}

void showCounter(QLabel* label, const QString& text) {
    label->setText(text);
    const int needed = label->fontMetrics().horizontalAdvance(text) + 2 * label->margin() +
                       2 * label->frameWidth();
    if (needed > label->minimumWidth())
        label->setMinimumWidth(needed);
}

QString shotsText(std::int64_t shots) {
    return RunStatus::tr("Выстрелов: %1").arg(groupThousands(shots));
}

}  // namespace

RunStatus::RunStatus(const Widgets& widgets, SimulationRunner& runner, QObject* parent)
    : QObject(parent), m_widgets(widgets), m_separator(QLocale::system().decimalPoint()) {
    m_widgets.runs->setRange(kMinRuns, kMaxRuns);
    m_widgets.runs->setValue(kMinRuns);
    holdWidth(m_widgets.shots, shotsText(kWidestShots));
    holdWidth(m_widgets.elapsed, QString::fromLatin1(kWidestElapsed));
    hideProgress();
    connect(&runner, &SimulationRunner::progressed, this, &RunStatus::showProgress);
    connect(&runner, &SimulationRunner::idle, this, &RunStatus::hideProgress);
    connect(&runner, &SimulationRunner::stopped, this, &RunStatus::showStopped);
    connect(&runner, &SimulationRunner::started, this, &RunStatus::clearStopped);
    connect(&runner, &SimulationRunner::fought, this,
            [this](std::shared_ptr<const FoughtRequest> fought) { showFought(*fought); });
    connect(m_widgets.stop, &QPushButton::clicked, &runner, &SimulationRunner::stop);
}

void RunStatus::restoreRuns(std::optional<int> runs) {
    if (!runs) {
        // A missing or non-numeric setting leaves ok false, and the box keeps its present value.
        bool ok = false;
        const int saved = QSettings().value(kRunsKey).toInt(&ok);
        if (ok)
            runs = saved;
    }
    // A hand-edited setting out of range lands on the nearest end of it. A number from the
    // command line is for this start only: the saved one stays until the user changes the box.
    if (runs) {
        // On a repeated call saveRuns is already connected, so the flag keeps this setValue from
        // being stored.
        m_restoring = true;
        m_widgets.runs->setValue(*runs);
        m_restoring = false;
    }
    // Connected after the value is set, so the first restore reaches no slot; the unique
    // connection keeps later calls from adding a second save.
    connect(m_widgets.runs, &QSpinBox::valueChanged, this, &RunStatus::saveRuns,
            Qt::UniqueConnection);
}

void RunStatus::saveRuns(int runs) {
    if (!m_restoring)
        QSettings().setValue(kRunsKey, runs);
}

void RunStatus::showProgress(const SimulationRunner::Progress& progress) {
    // Many battles count battles; a single one counts its rounds, when the engine tells them.
    if (progress.precision) {
        // How many battles the precision takes is known only at the end: the bar shows the
        // battles done, and fills no further than the share of the most they are.
        const int total = static_cast<int>(std::min<std::int64_t>(progress.battles, kMaxRuns));
        m_widgets.progress->setRange(0, total);
        m_widgets.progress->setValue(static_cast<int>(std::min<std::int64_t>(
            progress.battlesDone * total / std::max<std::int64_t>(progress.battles, 1), total)));
        m_widgets.progress->setFormat(tr("%1 боёв до точности ±%2 %")
                                          .arg(groupThousands(progress.battlesDone),
                                               groupDecimal(*progress.precision, 1, m_separator)));
    } else if (progress.battles > 1) {
        const int total = static_cast<int>(std::min<std::int64_t>(progress.battles, kMaxRuns));
        m_widgets.progress->setRange(0, total);
        m_widgets.progress->setValue(
            static_cast<int>(std::min<std::int64_t>(progress.battlesDone, total)));
        m_widgets.progress->setFormat(
            tr("%1 из %2 боёв")
                .arg(groupThousands(progress.battlesDone), groupThousands(progress.battles)));
    } else {
        m_widgets.progress->setRange(0, kMaxRounds);
        m_widgets.progress->setValue(std::clamp(progress.round, 0, kMaxRounds));
        m_widgets.progress->setFormat(progress.round > 0
                                          ? tr("Раунд %1 из %2").arg(progress.round).arg(kMaxRounds)
                                          : tr("Бой идёт"));
    }
    showCounter(m_widgets.elapsed, elapsedText(progress.elapsedMs));
    showCounter(m_widgets.shots, shotsText(static_cast<std::int64_t>(std::min<std::uint64_t>(
                                     progress.shots, std::numeric_limits<std::int64_t>::max()))));
    m_widgets.progress->show();
    m_widgets.elapsed->show();
    m_widgets.shots->show();
    m_widgets.stop->show();
}

void RunStatus::hideProgress() {
    m_widgets.progress->hide();
    m_widgets.elapsed->hide();
    m_widgets.shots->hide();
    m_widgets.stop->hide();
}

void RunStatus::showFought(const FoughtRequest& fought) {
    if (fought.precision)
        m_widgets.bar->showMessage(PrecisionChoice::reachedText(*fought.precision, m_separator),
                                   kFoughtShownMs);
}

void RunStatus::showStopped() {
    m_widgets.bar->showMessage(kStoppedMessage, kStoppedShownMs);
}

void RunStatus::clearStopped() {
    // Other parts of the window show their own messages here; those stay.
    if (m_widgets.bar->currentMessage() == kStoppedMessage)
        m_widgets.bar->clearMessage();
}

}  // namespace tavrel

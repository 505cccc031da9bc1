/*
 * Provides captions for form keys, a colour for win shares and the bar of controls that starts,
 * stops and follows a run of points. The bar does not start anything itself: it emits startAsked,
 * and settings() hands over what was entered. Signals from the runner drive the progress bar, stop
 * button and status text, so what is shown follows the runner's state and not the clicks.
 */
#include "app/analysiscontrols.h"

#include <QCheckBox>
#include <QColor>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "app/grouping.h"
#include "engine/catalogue.h"
#include "engine/random.h"

namespace tavrel {

namespace {

// The level keys' captions, as the simulator page writes them.
// clang-format off
constexpr std::array<std::pair<std::string_view, const char*>, 6> kLevelCaptions{{
    {"attack", "Оружие"},      {"br", "Броня"},           {"shield", "Щиты"},
    {"B",      "Двигатель B"}, {"A",  "Двигатель A"},     {"P",      "Двигатель P"},
}};
// clang-format on

}  // namespace

QString shortKeyCaption(const SetupKey& key) {
    if (key.level) {
        // The defender's level keys end in a "2" that the caption table does not have, so it is
        // cut off: "shield2" is looked up as "shield".
        const std::string_view bare =
            std::string_view(key.name).substr(0, key.name.size() - (key.side == 2 ? 1 : 0));
        for (const auto& [name, caption] : kLevelCaptions)
            if (name == bare)
                return QString::fromUtf8(caption);
        // A level key without a caption shows its raw name instead of nothing.
        return QString::fromStdString(key.name);
    }
    const std::string_view name = unitName[static_cast<std::size_t>(key.type)];
    const QString code = QString::fromLatin1(unitCode[static_cast<std::size_t>(key.type)]);
    // The size is passed along because a string_view need not end in a null.
    return name.empty() ? code
                        : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
                              QStringLiteral(" (") + code + QLatin1Char(')');
}

// A level takes the side in the genitive ("Оружие атакующего"), while a unit is followed by a
// comma and the side in the nominative.
QString keyCaption(const SetupKey& key) {
    const bool attacker = key.side == 1;
    if (key.level)
        return shortKeyCaption(key) + QLatin1Char(' ') +
               (attacker ? QStringLiteral("атакующего") : QStringLiteral("защитника"));
    return shortKeyCaption(key) + QStringLiteral(", ") +
           (attacker ? QStringLiteral("атакующий") : QStringLiteral("защитник"));
}

QColor shareColour(double percent) {
    // Hue 0 (red) to 120 (green) degrees, light enough for black text on it.
    const double hue = std::clamp(percent, 0.0, 100.0) * 1.2;
    // With saturation and brightness fixed, only the hue tells shares apart: 0 % is red, 50 %
    // gives hue 60 (yellow), 100 % gives 120 (green). Values outside the range are clamped first,
    // which keeps the hue valid.
    return QColor::fromHsv(static_cast<int>(std::lround(hue)), 110, 245);
}

// Builds the widgets and wires them to the runner. The widgets have the bar as parent and are
// deleted with it; the runner is only referred to.
PointFightBar::PointFightBar(AnalysisRunner& runner, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout();
    outer->addLayout(row);

    auto* runsLabel = new QLabel(QStringLiteral("Боёв на точку:"), this);
    runsBox = new QSpinBox(this);
    runsBox->setObjectName(QStringLiteral("pointRunsBox"));
    runsBox->setRange(1, 1'000'000);
    runsBox->setValue(1000);
    groupLikeFigures(*runsBox);
    runsLabel->setBuddy(runsBox);
    precisionCheck = new QCheckBox(QStringLiteral("до точности ±"), this);
    precisionCheck->setObjectName(QStringLiteral("pointPrecisionCheck"));
    precisionBox = new QDoubleSpinBox(this);
    precisionBox->setObjectName(QStringLiteral("pointPrecisionBox"));
    precisionBox->setRange(kLeastHalfWidth, kMostHalfWidth);
    precisionBox->setDecimals(1);
    precisionBox->setSingleStep(0.1);
    precisionBox->setValue(kDefaultHalfWidth);
    precisionBox->setSuffix(QStringLiteral(" %"));
    // Matches the unticked check box. From then on the toggled handler keeps exactly one of the
    // two boxes enabled, as a point is fought either for a number of battles or to a precision.
    precisionBox->setEnabled(false);
    precisionBox->setToolTip(QStringLiteral(
        "Бои каждой точки идут блоками, пока 95 % интервал каждого исхода не станет уже ±X %"));
    connect(precisionCheck, &QCheckBox::toggled, this, [this](bool on) {
        precisionBox->setEnabled(on);
        runsBox->setEnabled(!on);
    });
    startButton = new QPushButton(kStartCaption, this);
    startButton->setObjectName(QStringLiteral("pointStartButton"));
    stopButton = new QPushButton(kStopCaption, this);
    stopButton->setObjectName(QStringLiteral("pointStopButton"));
    stopButton->hide();
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("pointProgressBar"));
    progressBar->hide();
    for (QWidget* w :
         std::initializer_list<QWidget*>{runsLabel, runsBox, precisionCheck, precisionBox,
                                         startButton, progressBar, stopButton})
        row->addWidget(w);
    row->addStretch(1);
    statusLabel = new QLabel(this);
    statusLabel->setObjectName(QStringLiteral("pointStatusLabel"));
    statusLabel->setWordWrap(true);
    statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    outer->addWidget(statusLabel);

    connect(startButton, &QPushButton::clicked, this, &PointFightBar::startAsked);
    // Goes straight to the runner, whereas the start button only passes its click on, since the
    // owner of the bar has to supply the set-ups.
    connect(stopButton, &QPushButton::clicked, &runner, &BackgroundRunner::stop);
    // The bar is given as context object, so these lambdas, which capture this, are disconnected
    // when it is destroyed.
    connect(&runner, &AnalysisRunner::started, this, [this] {
        // A range of 0 to 0 makes Qt show a busy indicator until the first progress report brings
        // the real number of points.
        progressBar->setRange(0, 0);
        progressBar->show();
        stopButton->show();
        say(QStringLiteral("Расчёт…"));
    });
    connect(&runner, &AnalysisRunner::progressed, this, &PointFightBar::showProgress);
    connect(&runner, &BackgroundRunner::idle, this, &PointFightBar::showIdle);
    connect(&runner, &BackgroundRunner::stopped, this,
            [this] { say(QStringLiteral("Расчёт прерван")); });
    connect(&runner, &BackgroundRunner::failed, this,
            [this](const QString& message) { say(message); });
}

PointSettings PointFightBar::settings() const {
    PointSettings s;
    s.runs = runsBox->value();
    // Without the tick, precision stays empty and the run count applies. With it, the goal comes
    // with the default limit on battles and block size. Fields not set here keep the defaults of
    // PointSettings.
    if (precisionCheck->isChecked())
        s.precision = PrecisionGoal{precisionBox->value(), kDefaultMostBattles, kPrecisionBlock};
    // Asked for on each call, so a caller that needs the seed later should keep the settings it
    // got.
    s.seed = Random::clockSeed();
    return s;
}

void PointFightBar::say(const QString& text) {
    statusLabel->setText(text);
}

void PointFightBar::showProgress(const AnalysisRunner::Progress& p) {
    // Set on each report, which also ends the busy display begun at the start.
    progressBar->setRange(0, p.points);
    progressBar->setValue(p.pointsDone);
    progressBar->setFormat(QStringLiteral("%1 из %2").arg(p.pointsDone).arg(p.points));
    say(QStringLiteral("Расчёт: точек %1 из %2, боёв %3, %4 с")
            .arg(p.pointsDone)
            .arg(p.points)
            .arg(groupThousands(p.battlesDone))
            .arg(p.elapsedMs / 1000));
}

// Leaves the status text alone, so a message about a stop or a failure stays readable after the
// run has ended.
void PointFightBar::showIdle() {
    progressBar->hide();
    stopButton->hide();
}

}  // namespace tavrel

/*
 * Lets the player put a question about a fleet to a PlanRunner and lays out the answer as text,
 * command lines, tables and a chart. The constructor builds the form and the answer column,
 * connects the runner and then fills the form from QSettings; later edits go back there through
 * save(). find() turns the form into a PlanQuestion, checks it, keeps it in m_asked and starts the
 * runner, whose signals lead to showProgress() and showAnswer(). showAnswer() takes the aim and
 * the seed from m_asked, since the form may have been edited during the search.
 */
#include "app/plannerpanel.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPen>
#include <QPushButton>
#include <QScatterSeries>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "app/figuretables.h"
#include "app/grouping.h"
#include "engine/random.h"
#include "simbridge/page_query.h"

namespace tavrel {

namespace {

// restore() reads under these keys what save() wrote; under a renamed key the player's stored
// value is no longer found.
const QString kSetupKey = QStringLiteral("planner/setup");
const QString kUnitsKey = QStringLiteral("planner/units");
const QString kWinKey = QStringLiteral("planner/win");
const QString kObjectiveKey = QStringLiteral("planner/objective");

constexpr int kQuestionWidth = 440;
constexpr int kChartHeight = 260;

// The types the attacker may send, in type order.
std::array<int, PlannerPanel::kRows> sendableTypes() {
    // Zero-filled, and the loop stops at kRows, so the write stays inside the array whatever
    // number of types may be sent.
    std::array<int, PlannerPanel::kRows> types{};
    std::size_t i = 0;
    for (int t = 1; t <= kTypeCount && i < types.size(); ++t)
        if (attackerMaySend(t))
            types[i++] = t;
    return types;
}

// A type without a name goes by its code. The names are read as UTF-8 and the codes as Latin-1,
// with their lengths passed along because a string_view need not end in a null character.
QString typeName(int type) {
    const std::string_view name = unitName[static_cast<std::size_t>(type)];
    const std::string_view code = unitCode[static_cast<std::size_t>(type)];
    return name.empty() ? QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()))
                        : QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The code, not the name, goes into object names and saved settings, so a change of wording leaves
// those as they are.
QString codeOf(int type) {
    const std::string_view code = unitCode[static_cast<std::size_t>(type)];
    return QString::fromLatin1(code.data(), static_cast<qsizetype>(code.size()));
}

// tavrel-battle with the arguments, the last (the address, with its &) in double quotes.
QString commandLine(const std::vector<std::string>& arguments) {
    // For example, the arguments --runs, 5 and a&b give: tavrel-battle --runs 5 "a&b". Unquoted, a
    // shell would take the & for an operator of its own.
    QString line = QStringLiteral("tavrel-battle");
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const QString argument = QString::fromStdString(arguments[i]);
        // A single arg() does not look again at the text it has put in, so percent signs in the
        // address stay as they are.
        line += i + 1 == arguments.size() ? QStringLiteral(" \"%1\"").arg(argument)
                                          : QLatin1Char(' ') + argument;
    }
    return line;
}

using figuretables::fitHeight;
using figuretables::setRow;

// The last column takes the room left: the frontier's fleets are the widest figures.
QTableWidget* makeTable(const QString& name, const QStringList& columns, QWidget* parent) {
    // The namespace must be named here: the bare name would call this very function.
    QTableWidget* table = figuretables::makeTable(name, columns, parent);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// What a problem of the question says in the panel.
QString problemText(const PlanProblem& problem) {
    // There is no default label, so a compiler that warns of unhandled enum values points out a
    // fault added later. The last three cases share the general sentence after the switch.
    switch (problem.fault) {
        case PlanFault::None:
            return {};
        case PlanFault::NoUnits:
            return QStringLiteral("Отметьте типы кораблей, которые можно послать.");
        case PlanFault::LeastAboveMost:
            return QStringLiteral("У типа %1 «не меньше» больше, чем «не больше».")
                .arg(typeName(problem.type));
        case PlanFault::OverUnitLimit:
            return QStringLiteral(
                       "Защитник и все корабли «не больше» — %1 единиц: больше, чем "
                       "бой может вместить (%2).")
                .arg(groupThousands(problem.units), groupThousands(kMaxRequestUnits));
        case PlanFault::ChanceOutside:
            return QStringLiteral("Шанс должен быть больше 0 и меньше 100 %.");
        case PlanFault::NotSendable:
        case PlanFault::Repeated:
        case PlanFault::NoRecheck:
            break;
    }
    return QStringLiteral("Вопрос задан неверно.");
}

}  // namespace

// The order matters. The runner exists before the columns are built, because the stop button
// connects to it; restore() comes after both builders, because it writes into their widgets.
PlannerPanel::PlannerPanel(const QString& separator, QWidget* parent)
    : QWidget(parent), m_separator(separator), m_runner(std::make_unique<PlanRunner>()) {
    setObjectName(QStringLiteral("plannerPanel"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(splitter);
    // The question goes into the splitter first and so stands on the left, at index 0. Each column
    // scrolls by itself.
    for (const bool question : {true, false}) {
        auto* scroll = new QScrollArea(splitter);
        scroll->setWidgetResizable(true);
        auto* column = new QWidget(scroll);
        scroll->setWidget(column);
        if (question) {
            scroll->setMinimumWidth(kQuestionWidth);
            buildQuestion(column);
        } else {
            buildAnswer(column);
        }
        splitter->addWidget(scroll);
    }
    // Index 1 is the answer, which takes the room gained when the window grows; the question keeps
    // its width.
    splitter->setStretchFactor(1, 1);

    connect(m_runner.get(), &PlanRunner::progressed, this, &PlannerPanel::showProgress);
    connect(m_runner.get(), &PlanRunner::answered, this, &PlannerPanel::showAnswer);
    connect(m_runner.get(), &PlanRunner::idle, this, [this] { setRunning(false); });
    connect(m_runner.get(), &PlanRunner::stopped, this, [this] {
        m_progressLabel->setText(QStringLiteral("Поиск прерван; ответ ниже остался прежним."));
    });
    connect(m_runner.get(), &PlanRunner::failed, this,
            [this](const QString& message) { m_progressLabel->setText(message); });
    restore();
    setRunning(false);
}

PlannerPanel::~PlannerPanel() = default;

// Start values are set before the signals are connected, so that building the form does not write
// them over the question saved last time.
void PlannerPanel::buildQuestion(QWidget* column) {
    auto* layout = new QVBoxLayout(column);
    m_takeButton = new QPushButton(kTakeCaption, column);
    m_takeButton->setObjectName(QStringLiteral("takeButton"));
    connect(m_takeButton, &QPushButton::clicked, this, &PlannerPanel::setupWanted);
    layout->addWidget(m_takeButton, 0, Qt::AlignLeft);
    m_setupLabel = new QLabel(column);
    m_setupLabel->setObjectName(QStringLiteral("setupLabel"));
    m_setupLabel->setWordWrap(true);
    m_setupLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_setupLabel);

    auto* units = new QGroupBox(QStringLiteral("Можно послать"), column);
    auto* grid = new QGridLayout(units);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(QStringLiteral("не больше"), units), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("не меньше"), units), 0, 2);
    const std::array<int, kRows> types = sendableTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        // The toggle handler below keeps a pointer to this row, so the rows of m_rows must not
        // move in memory while the panel lives.
        UnitRow& row = m_rows[i];
        row.type = types[i];
        const QString code = codeOf(row.type);
        row.used = new QCheckBox(typeName(row.type), units);
        row.used->setObjectName(QStringLiteral("use") + code);
        row.most = new QSpinBox(units);
        row.most->setObjectName(QStringLiteral("most") + code);
        row.least = new QSpinBox(units);
        row.least->setObjectName(QStringLiteral("least") + code);
        for (QSpinBox* box : {row.most, row.least}) {
            // This bounds one type by itself. Several types and the defender can still add up to
            // more than a battle holds, which checkQuestion() reports when the search is asked
            // for.
            box->setRange(0, static_cast<int>(kMaxRequestUnits));
            connect(box, &QSpinBox::valueChanged, this, [this] { save(); });
        }
        // Unticking a type leaves its numbers in the greyed boxes and in the settings, so ticking
        // it again brings them back; question() passes over the row meanwhile.
        connect(row.used, &QCheckBox::toggled, this, [this, r = &row](bool on) {
            r->most->setEnabled(on);
            r->least->setEnabled(on);
            save();
        });
        const int line = static_cast<int>(i) + 1;
        grid->addWidget(row.used, line, 0);
        grid->addWidget(row.most, line, 1);
        grid->addWidget(row.least, line, 2);
    }
    layout->addWidget(units);

    auto* choices = new QGridLayout();
    choices->addWidget(new QLabel(QStringLiteral("Шанс победы не ниже"), column), 0, 0);
    m_chance = new QDoubleSpinBox(column);
    m_chance->setObjectName(QStringLiteral("chanceBox"));
    m_chance->setDecimals(2);
    // With two decimals these are the outermost values strictly between 0 and 100, the bounds
    // restore() also asks of a saved chance.
    m_chance->setRange(0.01, 99.99);
    m_chance->setSuffix(QStringLiteral(" %"));
    m_chance->setValue(95);
    connect(m_chance, &QDoubleSpinBox::valueChanged, this, [this] { save(); });
    choices->addWidget(m_chance, 0, 1);
    choices->addWidget(new QLabel(QStringLiteral("Искать"), column), 1, 0);
    m_objective = new QComboBox(column);
    m_objective->setObjectName(QStringLiteral("objectiveBox"));
    // The order carries meaning: question(), save() and restore() take index 1 for the least loss.
    // The items are added before the connection because the first one moves the index from -1 to
    // 0, which would already call save().
    m_objective->addItems({kLeastCost, kLeastLoss});
    connect(m_objective, &QComboBox::currentIndexChanged, this, [this] { save(); });
    choices->addWidget(m_objective, 1, 1);
    layout->addLayout(choices);

    auto* buttons = new QHBoxLayout();
    m_findButton = new QPushButton(kFindCaption, column);
    m_findButton->setObjectName(QStringLiteral("findButton"));
    connect(m_findButton, &QPushButton::clicked, this, &PlannerPanel::find);
    m_stopButton = new QPushButton(kStopCaption, column);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    // The click goes straight to the runner, and the panel's buttons change back when the runner
    // reports idle.
    connect(m_stopButton, &QPushButton::clicked, m_runner.get(), &PlanRunner::stop);
    buttons->addWidget(m_findButton);
    buttons->addWidget(m_stopButton);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_progressLabel = new QLabel(column);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_progressLabel->setWordWrap(true);
    layout->addWidget(m_progressLabel);
    layout->addStretch(1);
}

// The commands and both tables are hidden at the end of building, and the button that opens the
// fleet is disabled; showAnswer() brings them out once there is something to show.
void PlannerPanel::buildAnswer(QWidget* column) {
    auto* layout = new QVBoxLayout(column);
    m_answerLabel = new QLabel(
        QStringLiteral("Ответа пока нет: задайте вопрос и нажмите «%1».").arg(kFindCaption),
        column);
    m_answerLabel->setObjectName(QStringLiteral("answerLabel"));
    m_answerLabel->setWordWrap(true);
    m_answerLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_answerLabel);
    m_openButton = new QPushButton(kOpenCaption, column);
    m_openButton->setObjectName(QStringLiteral("openButton"));
    m_openButton->setEnabled(false);
    connect(m_openButton, &QPushButton::clicked, this, [this] {
        // m_answer is empty until the first search has been answered.
        if (!m_answer)
            return;
        BattleSetup setup = m_asked.setup;
        setup.attackerCounts = m_answer->best.fleet;
        emit openRequested(setup);
    });
    layout->addWidget(m_openButton, 0, Qt::AlignLeft);

    // Read-only lines rather than the label's text: an address has no spaces to wrap at, and
    // a line is copied whole.
    m_commands = new QWidget(column);
    auto* commands = new QGridLayout(m_commands);
    commands->setContentsMargins(0, 0, 0, 0);
    m_searchCommand = new QLineEdit(m_commands);
    m_searchCommand->setObjectName(QStringLiteral("searchCommand"));
    m_recheckCommand = new QLineEdit(m_commands);
    m_recheckCommand->setObjectName(QStringLiteral("recheckCommand"));
    int line = 0;
    for (const auto& [caption, box] :
         {std::pair{QStringLiteral("Тот же поиск:"), m_searchCommand},
          std::pair{QStringLiteral("Та же проверка:"), m_recheckCommand}}) {
        box->setReadOnly(true);
        commands->addWidget(new QLabel(caption, m_commands), line, 0);
        // The caption and its box share a line, so the counter moves on in the second call.
        commands->addWidget(box, line++, 1);
    }
    m_commands->hide();
    layout->addWidget(m_commands);

    m_recheckTable = makeTable(QStringLiteral("recheckTable"),
                               {QStringLiteral("Среднее, доля"), QStringLiteral("95 %")}, column);
    layout->addWidget(m_recheckTable);
    layout->addWidget(
        new QLabel(QStringLiteral("<b>Шанс и цена</b> (шансы — из боёв поиска)"), column));
    m_frontierTable = makeTable(
        QStringLiteral("frontierTable"),
        {QStringLiteral("Флот"), QStringLiteral("Стоимость"), QStringLiteral("Потери")}, column);
    layout->addWidget(m_frontierTable);

    m_chart = new QChart();
    m_chart->setObjectName(QStringLiteral("candidatesChart"));
    m_chart->setTitle(QStringLiteral("Испытанные флоты"));
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    // The view takes ownership of the chart, which is why the chart was made without a parent.
    auto* view = new QChartView(m_chart, column);
    view->setObjectName(QStringLiteral("candidatesChartView"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(kChartHeight);
    layout->addWidget(view);
    m_recheckTable->hide();
    m_frontierTable->hide();
    layout->addStretch(1);
}

// The attacker's ships are dropped because the fleet is what the search looks for; the defender
// and the technology levels stay.
void PlannerPanel::takeSetup(const BattleSetup& setup) {
    m_setup = setup;
    m_setup.attackerCounts = {};
    showSetup();
    save();
}

// A new seed is taken at each call, so two calls on the same form can give different questions.
// find() therefore calls this once and uses that one result for the check, for m_asked and for the
// runner.
PlanQuestion PlannerPanel::question() const {
    PlanQuestion q;
    q.setup = m_setup;
    for (const UnitRow& row : m_rows)
        if (row.used->isChecked())
            q.units.push_back({row.type, row.least->value(), row.most->value()});
    q.winPercent = m_chance->value();
    q.objective = m_objective->currentIndex() == 1 ? PlanObjective::Loss : PlanObjective::Cost;
    q.seed = Random::clockSeed();
    return q;
}

// A question with a fault returns early, before m_asked or the runner is touched, so a search
// already under way goes on.
void PlannerPanel::find() {
    const PlanQuestion q = question();
    if (const PlanProblem problem = checkQuestion(q)) {
        m_progressLabel->setText(problemText(problem));
        return;
    }
    // Must be in place before start(): showAnswer() reads the aim and the seed from here.
    m_asked = q;
    m_progressLabel->setText(QStringLiteral("Идёт поиск…"));
    m_runner->start(q);
    setRunning(true);
}

// The find button stays enabled during a search and changes its caption instead, so find() can
// hand the runner a new question while it is still at work.
void PlannerPanel::setRunning(bool running) {
    m_findButton->setText(running ? QStringLiteral("Найти заново") : kFindCaption);
    m_stopButton->setEnabled(running);
}

QString PlannerPanel::number(double value, int decimals) const {
    return groupDecimal(value, decimals, m_separator);
}

// The value is already in percent: ninety-five in a hundred comes as 95, not as 0.95.
QString PlannerPanel::percent(double value) const {
    return groupDecimal(value, 2, m_separator) + QStringLiteral(" %");
}

// Ships are listed in type order and absent types are left out; a fleet with no ships gets a word
// of its own instead of an empty string.
QString PlannerPanel::fleetText(const ShipCounts& fleet) const {
    QStringList parts;
    for (int t = 1; t <= kTypeCount; ++t)
        if (fleet[t] != 0)
            parts << typeName(t) + QLatin1Char(' ') + groupThousands(fleet[t]);
    return parts.isEmpty() ? QStringLiteral("ничего") : parts.join(QStringLiteral(", "));
}

void PlannerPanel::showSetup() {
    QStringList defender;
    for (int t = 1; t <= kTypeCount; ++t)
        if (m_setup.defenderCounts[t] > 0)
            defender << codeOf(t) + QLatin1Char(' ') + groupThousands(m_setup.defenderCounts[t]);
    const Technology& a = m_setup.tech.attacker;
    const Technology& d = m_setup.tech.defender;
    // Each arg() fills the lowest-numbered place left, so the calls must keep the order of the
    // text: the defender's ships, then attacker and defender in turn for weapons, hull and
    // shields.
    m_setupLabel->setText(
        QStringLiteral("Защитник: %1.\nУровни атакующего / защитника: оружие %2 / %3, броня "
                       "%4 / %5, щиты %6 / %7.")
            .arg(defender.isEmpty() ? QStringLiteral("никого")
                                    : defender.join(QStringLiteral(", ")))
            .arg(a.attack)
            .arg(d.attack)
            .arg(a.hull)
            .arg(d.hull)
            .arg(a.shield)
            .arg(d.shield));
}

// Until a fleet has been found, the other fields of best are not read. The chance shown is the low
// end of its interval, which is what the words «не ниже» promise.
void PlannerPanel::showProgress(const PlanRunner::Progress& progress) {
    const QString best = progress.best.found ? QStringLiteral("%1, стоимость %2, шанс не ниже %3")
                                                   .arg(fleetText(progress.best.fleet),
                                                        groupThousands(progress.best.cost.total()),
                                                        percent(progress.best.chance.low))
                                             : QStringLiteral("пока нет");
    m_progressLabel->setText(
        QStringLiteral("Кандидатов: %1, боёв: %2, %3 с.\nЛучший пока: %4.")
            .arg(groupThousands(progress.candidates), groupThousands(progress.battles),
                 number(static_cast<double>(progress.elapsedMs) / 1000.0, 1), best));
}

// Keeps the answer first, then works through references into it, which stay valid as long as
// m_answer holds it.
void PlannerPanel::showAnswer(std::shared_ptr<const PlanAnswer> answer) {
    m_answer = std::move(answer);
    const PlanAnswer& a = *m_answer;
    const PlanCandidate& best = a.best;
    // This text has percent signs of its own. Below it goes in together with the fleet in one
    // arg() call, which does not search the inserted texts for places.
    const QString aim =
        QStringLiteral("шанс не ниже %1, %2")
            .arg(percent(m_asked.winPercent),
                 m_asked.objective == PlanObjective::Cost ? kLeastCost : kLeastLoss);
    QString text;
    // There are three outcomes. The fleet held its chance in the search and in the new battles; it
    // held in the search but no recheck bore it out; or no fleet reached the chance, and best is
    // then the one with the highest chance found.
    if (a.reached && a.confirmed)
        text = QStringLiteral("<b>Лучший флот</b> (%1): %2").arg(aim, fleetText(best.fleet));
    else if (a.reached)
        text = QStringLiteral(
                   "<b>Не подтверждено</b> (%1): в поиске шанс держался, но проверка на новых "
                   "боях не подтвердила его ни у одного из %2 лучших флотов. Лучший флот поиска: "
                   "%3")
                   .arg(aim, QString::number(a.rechecks.size()), fleetText(best.fleet));
    else
        text = QStringLiteral(
                   "<b>Такого флота нет</b> (%1) в пределах «не "
                   "больше». Самый большой найденный шанс: %2")
                   .arg(aim, fleetText(best.fleet));
    text += QStringLiteral("<br>Стоимость: %1 + %2 = %3")
                .arg(groupThousands(best.cost.first), groupThousands(best.cost.second),
                     groupThousands(best.cost.total()));
    text +=
        QStringLiteral("<br>В поиске: победа %1 (%2 … %3) в %4 боях, потери %5")
            .arg(percent(best.chance.percent), percent(best.chance.low), percent(best.chance.high),
                 groupThousands(best.battles), number(best.lossMean));
    text += QStringLiteral("<br>Кандидатов: %1, боёв: %2, начальное число поиска %3.")
                .arg(groupThousands(static_cast<std::int64_t>(a.candidates.size())),
                     groupThousands(a.battles), QString::number(m_asked.seed));
    text += QStringLiteral("<br>Проверка на новых боях: %1, начальное число %2.")
                .arg(groupThousands(a.recheck.tally.runs), QString::number(a.recheckSeed));
    // When the answer is confirmed, the last recheck is the one that passed and those before it
    // failed. With three rechecks the loop names the first two; with one there is nothing to name.
    // Writing i + 1 on the left avoids subtracting from an unsigned size.
    if (a.confirmed && a.rechecks.size() > 1) {
        QStringList dropped;
        for (std::size_t i = 0; i + 1 < a.rechecks.size(); ++i)
            dropped << QStringLiteral("%1 (не ниже %2)")
                           .arg(fleetText(a.rechecks[i].fleet), percent(a.rechecks[i].wins.low));
        text += QStringLiteral("<br>Проверка не подтвердила: %1.")
                    .arg(dropped.join(QStringLiteral("; ")));
    }
    m_answerLabel->setText(text);
    // The arguments come from the question as it was asked, not from the form as it stands now.
    m_searchCommand->setText(commandLine(planArguments(m_asked)));
    // Setting the text leaves the cursor at its end, and a long line would show its tail; this
    // brings the beginning into view.
    m_searchCommand->setCursorPosition(0);
    m_recheckCommand->setText(
        commandLine({"--runs", std::to_string(a.recheck.tally.runs), "--seed",
                     std::to_string(a.recheckSeed), answerQuery(m_asked, a)}));
    m_recheckCommand->setCursorPosition(0);
    m_commands->show();
    m_openButton->setEnabled(true);

    if (const BattleStatistics* st = a.recheck.statistics.get()) {
        // Fills the two columns for a share: the value itself, then the ends of its interval.
        const auto share = [this](const Share& s) {
            return QStringList{percent(s.percent),
                               percent(s.low) + QStringLiteral(" … ") + percent(s.high)};
        };
        setRow(m_recheckTable, 0, QStringLiteral("Победа атакующего"), share(st->attackerWins));
        setRow(m_recheckTable, 1, QStringLiteral("Победа защитника"), share(st->defenderWins));
        setRow(m_recheckTable, 2, QStringLiteral("Ничья"), share(st->draws));
        setRow(m_recheckTable, 3, QStringLiteral("Раундов"), {number(st->roundsMean, 2), {}});
        // From here on the second column holds a single p95 figure, where the shares above have an
        // interval; the heading «95 %» serves both.
        setRow(m_recheckTable, 4, QStringLiteral("Потери атакующего"),
               {number(st->losses[0].both.mean), number(st->losses[0].both.p95)});
        setRow(m_recheckTable, 5, QStringLiteral("Потери защитника"),
               {number(st->losses[1].both.mean), number(st->losses[1].both.p95)});
        setRow(m_recheckTable, 6, QStringLiteral("Обломки"),
               {number(st->debrisBoth.mean), number(st->debrisBoth.p95)});
        setRow(m_recheckTable, 7, QStringLiteral("Коллекторов"),
               {number(st->collectors.mean, 1), groupThousands(st->collectors95)});
        fitHeight(m_recheckTable);
        m_recheckTable->show();
    }

    // The former answer's rows go first, since a shorter frontier would not write over the last of
    // them.
    m_frontierTable->setRowCount(0);
    for (int r = 0; r < static_cast<int>(a.frontier.size()); ++r) {
        const FrontierPoint& point = a.frontier[static_cast<std::size_t>(r)];
        const QString chance =
            QStringLiteral("≥ ") + number(point.winPercent, 2) + QStringLiteral(" %");
        // A chance no fleet reached keeps its row and says so, while the chart below leaves it
        // out.
        if (point.reached)
            setRow(m_frontierTable, r, chance,
                   {fleetText(point.fleet.fleet), groupThousands(point.fleet.cost.total()),
                    number(point.fleet.lossMean)});
        else
            setRow(m_frontierTable, r, chance, {QStringLiteral("не достигнут"), {}, {}});
    }
    fitHeight(m_frontierTable);
    m_frontierTable->show();

    // The candidates: what was made least against their chance, the frontier through the best
    // of each chance, and the chance asked for as an upright line.
    const bool cost = m_asked.objective == PlanObjective::Cost;
    // Captures cost by value because the hover handler keeps a copy of this function and calls it
    // long after showAnswer() has returned.
    const auto valueOf = [cost](const PlanCandidate& c) {
        return cost ? static_cast<double>(c.cost.total()) : c.lossMean;
    };
    // Removing the series deletes them, but removing an axis hands it back to the caller, hence
    // the delete. The loop runs over a list returned by value, so taking axes out of the chart
    // does not disturb it.
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    // Starts at 1 so that the upright axis has some height even with no candidates, or with values
    // that are all zero.
    double top = 1;
    for (const PlanCandidate& c : a.candidates)
        top = std::max(top, valueOf(c));
    // Millions where the figures run into them, so that the labels stay short.
    const double unit = top >= 1e6 ? 1e6 : 1;
    auto* tried = new QScatterSeries();
    tried->setName(QStringLiteral("кандидаты"));
    tried->setMarkerSize(6);
    for (const PlanCandidate& c : a.candidates)
        tried->append(c.chance.percent, valueOf(c) / unit);
    // The handler owns a copy of the candidates, because m_answer may be replaced while the series
    // still exists.
    connect(tried, &QScatterSeries::hovered, this,
            [this, candidates = a.candidates, valueOf, unit](const QPointF& at, bool on) {
                if (!on) {
                    QToolTip::hideText();
                    return;
                }
                // The exact comparison relies on the same expressions as the append() above: a
                // change of formula in one place would leave the hint without a match. Of several
                // fleets on one spot, the first in the list is named.
                for (const PlanCandidate& c : candidates)
                    if (c.chance.percent == at.x() && valueOf(c) / unit == at.y()) {
                        QToolTip::showText(QCursor::pos(),
                                           QStringLiteral("%1\nшанс %2, %3 боёв")
                                               .arg(fleetText(c.fleet), percent(c.chance.percent),
                                                    groupThousands(c.battles)));
                        return;
                    }
            });
    auto* frontier = new QLineSeries();
    frontier->setName(QStringLiteral("лучший для шанса"));
    frontier->setPointsVisible(true);
    // A point stands at the chance its row asks for, not at the fleet's own, so it may lie to the
    // side of the dot of the same fleet.
    for (const FrontierPoint& point : a.frontier)
        if (point.reached)
            frontier->append(point.winPercent, valueOf(point.fleet) / unit);
    auto* aimed = new QLineSeries();
    aimed->setName(QStringLiteral("заданный шанс"));
    // Two points with the same x make the upright line, from the bottom to the highest value.
    aimed->append(m_asked.winPercent, 0);
    aimed->append(m_asked.winPercent, top / unit);
    QPen dashed = aimed->pen();
    dashed.setStyle(Qt::DashLine);
    aimed->setPen(dashed);
    auto* x = new QValueAxis();
    x->setRange(0, 100);
    x->setTitleText(QStringLiteral("шанс победы, %"));
    x->setLabelFormat(QStringLiteral("%d"));
    auto* y = new QValueAxis();
    // Leaves a twentieth of headroom above the highest dot. A top of 2,000,000 gives a unit of a
    // million and an axis up to 2.1; a top of 800,000 stays in ones and the axis ends at 840,000.
    y->setRange(0, top / unit * 1.05);
    y->setTitleText((cost ? QStringLiteral("стоимость") : QStringLiteral("потери")) +
                    (unit > 1 ? QStringLiteral(", млн") : QString()));
    y->setLabelFormat(unit > 1 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    // The axes, and then each series, must belong to the chart before attachAxis() can join them.
    // The chart owns them from here on.
    m_chart->addAxis(x, Qt::AlignBottom);
    m_chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* series :
         std::initializer_list<QAbstractSeries*>{tried, frontier, aimed}) {
        m_chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    if (a.reached)
        m_progressLabel->setText(QStringLiteral("Готово."));
    else
        m_progressLabel->setText(QStringLiteral("Готово: заданный шанс недостижим."));
}

void PlannerPanel::restore() {
    // Holds save() back while the widgets are set. Otherwise ticking the first saved type would
    // write the form's starting chance of 95 over the saved one, which is read further down.
    m_restoring = true;
    const QSettings settings;
    m_setup = setupFromAddress(settings.value(kSetupKey).toString().toStdString());
    // The same rule as in takeSetup(), applied to whatever the settings hold.
    m_setup.attackerCounts = {};
    // One item per type: CODE=USED:LEAST:MOST.
    const QStringList items = settings.value(kUnitsKey).toString().split(QLatin1Char(','));
    // Rows look their item up by code, so the order of the items does not matter and unknown codes
    // are passed over. With CODE=1:5:40 the row is ticked, with at least 5 and at most 40; a row
    // without a well-formed item ends up unticked with zeros. Of two items for one code, the later
    // counts.
    for (UnitRow& row : m_rows) {
        bool used = false;
        int least = 0;
        int most = 0;
        for (const QString& item : items) {
            const QStringList parts = item.split(QLatin1Char('='));
            if (parts.size() != 2 || parts[0] != codeOf(row.type))
                continue;
            const QStringList numbers = parts[1].split(QLatin1Char(':'));
            if (numbers.size() == 3) {
                used = numbers[0] == QLatin1String("1");
                least = numbers[1].toInt();
                most = numbers[2].toInt();
            }
        }
        row.used->setChecked(used);
        row.most->setValue(most);
        row.least->setValue(least);
        // Set directly, because toggled is sent on a change alone: a box that was unticked and
        // stays so would leave its number boxes enabled.
        row.most->setEnabled(used);
        row.least->setEnabled(used);
    }
    bool ok = false;
    const double win = settings.value(kWinKey).toDouble(&ok);
    // A missing or unreadable value, or one outside the open range, leaves the box at its starting
    // 95.
    if (ok && win > 0 && win < 100)
        m_chance->setValue(win);
    m_objective->setCurrentIndex(
        settings.value(kObjectiveKey).toString() == QLatin1String("loss") ? 1 : 0);
    m_restoring = false;
    showSetup();
}

// Writes the whole question on each edit, whichever field has changed, so the keys stay in step
// with one another. The seed is left out, as question() takes a new one.
void PlannerPanel::save() const {
    if (m_restoring)
        return;
    QSettings settings;
    settings.setValue(kSetupKey, QString::fromStdString(setupQuery(m_setup)));
    QStringList items;
    // The first arg() fills the code and the tick together, the next two the least and the most,
    // in the order restore() reads them. Unticked rows are written too, which keeps their numbers
    // for the next start.
    for (const UnitRow& row : m_rows)
        items << QStringLiteral("%1=%2:%3:%4")
                     .arg(codeOf(row.type),
                          row.used->isChecked() ? QStringLiteral("1") : QStringLiteral("0"))
                     .arg(row.least->value())
                     .arg(row.most->value());
    settings.setValue(kUnitsKey, items.join(QLatin1Char(',')));
    settings.setValue(kWinKey, m_chance->value());
    settings.setValue(kObjectiveKey, m_objective->currentIndex() == 1 ? QStringLiteral("loss")
                                                                      : QStringLiteral("cost"));
}

}  // namespace tavrel

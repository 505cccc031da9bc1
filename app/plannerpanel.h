#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <memory>

#include "app/planrunner.h"
#include "planner/plan.h"

class QChart;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tavrel {

// «Планировщик»: the question (the defender and the levels taken from the simulator page, the
// attacker's types with «не больше» and «не меньше», the chance, what to make least), the search
// in the background with its progress and «Прервать», and the answer: the best fleet with its
// re-check, the frontier, a chart of the candidates tried and «Открыть в симуляторе». The
// question is kept between starts, under the settings keys planner/....
class PlannerPanel : public QWidget {
    Q_OBJECT

  public:
    static inline const QString kTakeCaption = QStringLiteral("Взять с симулятора");
    static inline const QString kFindCaption = QStringLiteral("Найти");
    static inline const QString kStopCaption = QStringLiteral("Прервать");
    static inline const QString kOpenCaption = QStringLiteral("Открыть в симуляторе");
    static inline const QString kLeastCost = QStringLiteral("наименьшая стоимость");
    static inline const QString kLeastLoss = QStringLiteral("наименьшие потери");

    // The types the attacker may send, one row each, in type order.
    static constexpr int kRows = 14;

    // separator: the decimal separator of the figures.
    explicit PlannerPanel(const QString& separator, QWidget* parent = nullptr);
    ~PlannerPanel() override;

    // The defender and both sides' levels of the question: what «Взять с симулятора» read from
    // the page. The attacker's counts are not kept.
    void takeSetup(const BattleSetup& setup);
    // What «Найти» asks, with the seed of the next search.
    PlanQuestion question() const;

    PlanRunner& runner() { return *m_runner; }
    // The answer shown; null before the first.
    std::shared_ptr<const PlanAnswer> answer() const { return m_answer; }

    // One row of the question: the type's check box, «не больше» and «не меньше».
    struct UnitRow {
        int type = 0;
        QCheckBox* used = nullptr;
        QSpinBox* most = nullptr;
        QSpinBox* least = nullptr;
    };
    const std::array<UnitRow, kRows>& unitRows() const { return m_rows; }
    QDoubleSpinBox* chanceBox() const { return m_chance; }
    QComboBox* objectiveBox() const { return m_objective; }
    QPushButton* takeButton() const { return m_takeButton; }
    QPushButton* findButton() const { return m_findButton; }
    QPushButton* stopButton() const { return m_stopButton; }
    QPushButton* openButton() const { return m_openButton; }
    const QLabel* setupLabel() const { return m_setupLabel; }
    const QLabel* progressLabel() const { return m_progressLabel; }
    const QLabel* answerLabel() const { return m_answerLabel; }
    const QTableWidget* recheckTable() const { return m_recheckTable; }
    const QTableWidget* frontierTable() const { return m_frontierTable; }
    const QChart* candidatesChart() const { return m_chart; }
    // The command lines that repeat the search shown and its re-check.
    const QLineEdit* searchCommandBox() const { return m_searchCommand; }
    const QLineEdit* recheckCommandBox() const { return m_recheckCommand; }

  signals:
    // «Взять с симулятора»: the page's form is wanted, to come back through takeSetup().
    void setupWanted();
    // «Открыть в симуляторе»: the best fleet with the defender as it was, to fight on the page.
    void openRequested(const BattleSetup& setup);

  private:
    void buildQuestion(QWidget* column);
    void buildAnswer(QWidget* column);
    void find();
    void showProgress(const PlanRunner::Progress& progress);
    void showAnswer(std::shared_ptr<const PlanAnswer> answer);
    void showSetup();
    void setRunning(bool running);
    void restore();
    void save() const;
    QString number(double value, int decimals = 0) const;
    QString percent(double value) const;
    QString fleetText(const ShipCounts& fleet) const;

    QString m_separator;
    BattleSetup m_setup;
    std::unique_ptr<PlanRunner> m_runner;
    std::shared_ptr<const PlanAnswer> m_answer;
    PlanQuestion m_asked;  // the question of the answer shown, or of the search running
    bool m_restoring = false;

    std::array<UnitRow, kRows> m_rows{};
    QPushButton* m_takeButton = nullptr;
    QLabel* m_setupLabel = nullptr;
    QDoubleSpinBox* m_chance = nullptr;
    QComboBox* m_objective = nullptr;
    QPushButton* m_findButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_progressLabel = nullptr;
    QLabel* m_answerLabel = nullptr;
    QWidget* m_commands = nullptr;
    QLineEdit* m_searchCommand = nullptr;
    QLineEdit* m_recheckCommand = nullptr;
    QTableWidget* m_recheckTable = nullptr;
    QTableWidget* m_frontierTable = nullptr;
    QChart* m_chart = nullptr;
    QPushButton* m_openButton = nullptr;
};

}  // namespace tavrel

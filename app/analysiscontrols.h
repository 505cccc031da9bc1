#pragma once

#include <QString>
#include <QWidget>

#include "analysis/points.h"
#include "app/analysisrunner.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace tavrel {

// A key of the page's form as a player reads it: "Истребитель (I), атакующий", "Щиты защитника".
QString keyCaption(const SetupKey& key);
// The same without the side, where the side is said elsewhere: "Истребитель (I)", "Щиты".
QString shortKeyCaption(const SetupKey& key);

// The red to green of a share: red at 0 %, yellow at 50 %, green at 100 %.
QColor shareColour(double percent);

// What a sweep's and a grid's windows share: how each point is fought (battles, or to a
// precision), «Рассчитать», and while the runner works the progress and «Прервать»; then what
// came of it in a line.
class PointFightBar : public QWidget {
    Q_OBJECT

  public:
    static inline const QString kStartCaption = QStringLiteral("Рассчитать");
    static inline const QString kStopCaption = QStringLiteral("Прервать");

    PointFightBar(AnalysisRunner& runner, QWidget* parent = nullptr);

    // How each point is to be fought, with a new seed from the clock.
    PointSettings settings() const;

    // A line under the bar: what is shown, or why nothing is.
    void say(const QString& text);

    QSpinBox* runsBox = nullptr;
    QCheckBox* precisionCheck = nullptr;  // «до точности ±»: the precision in place of the battles
    QDoubleSpinBox* precisionBox = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* stopButton = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* statusLabel = nullptr;

  signals:
    void startAsked();

  private:
    void showProgress(const AnalysisRunner::Progress& progress);
    void showIdle();
};

}  // namespace tavrel

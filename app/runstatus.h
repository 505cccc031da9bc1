#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "app/simulationrunner.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStatusBar;

namespace tavrel {

// Keeps the status bar's request widgets in step with the runner: the progress bar, the elapsed
// time, the shots of a long single battle and the stop button show only while a request has
// run for a while; the number of battles per request is kept between starts.
class RunStatus : public QObject {
    Q_OBJECT

  public:
    // The widgets, made by the window; none is owned here.
    struct Widgets {
        QStatusBar* bar = nullptr;
        QProgressBar* progress = nullptr;
        QLabel* elapsed = nullptr;
        QLabel* shots = nullptr;
        QPushButton* stop = nullptr;
        QSpinBox* runs = nullptr;
    };

    static constexpr int kMinRuns = 1;
    static constexpr int kMaxRuns = 100'000;
    // The settings key of the number of battles.
    static inline const QString kRunsKey = QStringLiteral("simulator/runs");
    static inline const QString kStoppedMessage = QStringLiteral("Расчёт прерван");
    // How long «Расчёт прерван» stays when no new request takes it away sooner.
    static constexpr int kStoppedShownMs = 8'000;
    // How long the battles and the precision of a request to a precision stay.
    static constexpr int kFoughtShownMs = 30'000;

    RunStatus(const Widgets& widgets, SimulationRunner& runner, QObject* parent = nullptr);

    // The number of battles from the saved settings, or runs when it is given (command line).
    void restoreRuns(std::optional<int> runs);

    void showProgress(const SimulationRunner::Progress& progress);
    // Hides the request widgets.
    void hideProgress();
    void showStopped();
    // A request fought to a precision says how many battles that took and what they reached.
    void showFought(const FoughtRequest& fought);

    // A new request makes an earlier «Расчёт прерван» stale.
    void clearStopped();

  private:
    void saveRuns(int runs);

    Widgets m_widgets;
    QString m_separator;
    bool m_restoring = false;
};

}  // namespace tavrel

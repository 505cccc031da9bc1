#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/workerjobs.h"
#include "simbridge/figures.h"
#include "simbridge/report.h"

namespace tavrel {

struct FoughtRequest;

// Fights one battle of the last fought request again on a thread of its own and hands over its
// round-by-round report; the window stays free meanwhile. One replay counts at a time: a newer
// one, or stop(), ends the one before without a word.
class ReplayRunner : public QObject {
    Q_OBJECT

  public:
    static constexpr int kProgressIntervalMs = 100;

    explicit ReplayRunner(QObject* parent = nullptr);
    // Stops every replay still running and waits for its thread.
    ~ReplayRunner() override;

    // The request whose battles are replayed: its set-up and its statistics' seed. Null
    // forgets it; a replay under way goes on.
    void setRequest(std::shared_ptr<const FoughtRequest> request);
    bool hasRequest() const { return m_request != nullptr; }

    // The battles that the request's statistics name.
    enum class Named { Best, Worst, Median };

    // Fights battle number battle (from 1) of the request again; nothing without a request.
    void replay(std::int64_t battle);
    void replayNamed(Named which);
    void stop();
    bool running() const { return m_current != nullptr; }

  signals:
    void started(std::int64_t battle);
    // Every kProgressIntervalMs while it runs: the round the battle is in.
    void progressed(std::int64_t battle, std::int32_t round);
    void reported(std::shared_ptr<const BattleReport> report);
    void failed(const QString& message);
    // No replay is running any more, for whatever reason.
    void idle();
    // A worker is done with its job; only the runner listens.
    void jobEnded(QPrivateSignal);

  private:
    struct Job;
    void collectEnded();
    void finish(std::unique_ptr<Job> done);
    void discardCurrent();

    std::shared_ptr<const FoughtRequest> m_request;
    Job* m_current = nullptr;
    QTimer m_progressTimer;
    // Last, so that it stops and joins the workers before any other member goes.
    WorkerJobs<Job> m_jobs;
};

}  // namespace tavrel

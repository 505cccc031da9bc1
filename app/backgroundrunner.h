#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "simbridge/batch.h"

namespace tavrel {

// The life of work that runs off the GUI thread, one piece at a time: starts a job on a thread of
// its own, reports its progress, stops it on demand and hands over what it made once it is done.
// A newer job, stop() and drop() end the current one, whose results are then never handed over.
//
// The hand-over is one the thread sanitizer can see: the worker writes only its own job, sets
// the job's end flag as its last act and emits an argument-less queued signal; the GUI thread
// finds the job by its flag, joins its thread and only then reads what it made. Nothing made on
// a worker travels inside Qt's event queue, which the sanitizer cannot see into.
//
// A kind of work is a Job with its input, its run() and its result, and a runner that starts it
// and hands the result over:
//
//     struct PlanJob : BackgroundRunner::Job {
//         PlanQuestion question;
//         PlanAnswer answer;
//         void run() override { answer = findPlan(question, control); }
//     };
//     void PlanRunner::start(const PlanQuestion& question) {
//         auto job = std::make_unique<PlanJob>();
//         job->question = question;
//         startJob(std::move(job));
//     }
//     void PlanRunner::finished(Job& done) { emit answered(static_cast<PlanJob&>(done).answer); }
class BackgroundRunner : public QObject {
    Q_OBJECT

  public:
    static constexpr int kProgressIntervalMs = 100;

    // One piece of work. While it runs its fields are its worker's, apart from control, which
    // any thread may use; once it has ended they are the GUI thread's.
    class Job {
      public:
        virtual ~Job() = default;
        // The work itself, on the job's own thread: heeds control.stop and touches nothing but
        // its job. An exception it throws is reported by failed().
        virtual void run() = 0;

        BatchControl control;
        QElapsedTimer clock;  // started with the job

      private:
        friend class BackgroundRunner;
        QString m_error;
        std::atomic<bool> m_ended{false};  // the worker is done with the job
        std::thread m_thread;
    };

    explicit BackgroundRunner(QObject* parent = nullptr);
    // Stops every job still running and waits for its thread.
    ~BackgroundRunner() override;

    bool running() const { return m_current != nullptr; }
    // Jobs whose threads have not been joined yet: the current one and any still winding down
    // after a stop, a drop or a newer job.
    int jobsAlive() const { return static_cast<int>(m_jobs.size()); }
    // The user's stop: the current job ends without handing anything over; emits stopped().
    void stop();
    // What the current job makes would no longer fit (the page went elsewhere): it ends without
    // a word.
    void drop();

  signals:
    // The current job failed (memory exhausted, for example); message says why.
    void failed(const QString& message);
    void stopped();
    // No job is running any more, for whatever reason; the last signal of every job.
    void idle();
    // A worker is done with its job; sent from that worker's thread, for the runner only.
    void jobEnded(QPrivateSignal);

  protected:
    // Runs job on a thread of its own in place of the current one, which ends unheard.
    void startJob(std::unique_ptr<Job> job);
    Job* currentJob() const { return m_current; }
    // The current job has run to its end without a failure; on the GUI thread, before idle().
    virtual void finished(Job& done) = 0;
    // Every kProgressIntervalMs while a job runs, on the GUI thread.
    virtual void progress(Job& current) { (void)current; }

  private:
    void collectEnded();
    void discardCurrent();

    QTimer m_progressTimer;
    Job* m_current = nullptr;
    // The current job and any still winding down after a stop.
    std::vector<std::unique_ptr<Job>> m_jobs;
};

}  // namespace tavrel

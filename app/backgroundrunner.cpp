/*
 * Keeps a list of jobs, at most one of them current, the rest only waiting to be joined.
 * startJob() discards the current job and launches the new one, whose thread ends by emitting
 * jobEnded(); collectEnded() then joins each flagged job and reports the current one alone. The
 * list, m_current and the timer are touched by the GUI thread only, so they need no lock.
 */
#include "app/backgroundrunner.h"

#include <exception>
#include <new>

namespace tavrel {

BackgroundRunner::BackgroundRunner(QObject* parent) : QObject(parent) {
    m_progressTimer.setInterval(kProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        if (m_current)
            progress(*m_current);
    });
    // Queued, because the signal comes from the worker, and a thread cannot join itself.
    connect(this, &BackgroundRunner::jobEnded, this, &BackgroundRunner::collectEnded,
            Qt::QueuedConnection);
}

BackgroundRunner::~BackgroundRunner() {
    // Every job is told to stop before the first join, so they wind down side by side.
    for (const auto& job : m_jobs)
        job->control.stop = true;
    for (const auto& job : m_jobs)
        if (job->m_thread.joinable())
            job->m_thread.join();
}

void BackgroundRunner::startJob(std::unique_ptr<Job> job) {
    discardCurrent();
    Job* raw = job.get();
    m_jobs.push_back(std::move(job));
    m_current = raw;
    raw->clock.start();
    raw->m_thread = std::thread([this, raw] {
        try {
            raw->run();
        } catch (const std::bad_alloc&) {
            raw->m_error = tr("Не хватило памяти для расчёта боя.");
        } catch (const std::exception& e) {
            raw->m_error = QString::fromUtf8(e.what());
        }
        // The runner outlives every job's thread (its destructor joins them), and a call queued
        // for it is dropped if it goes first.
        raw->m_ended = true;
        emit jobEnded(QPrivateSignal());
    });
    m_progressTimer.start();
}

void BackgroundRunner::stop() {
    if (!m_current)
        return;
    discardCurrent();
    emit stopped();
    emit idle();
}

void BackgroundRunner::drop() {
    if (!m_current)
        return;
    discardCurrent();
    emit idle();
}

void BackgroundRunner::discardCurrent() {
    if (!m_current)
        return;
    // The job stays in m_jobs, and collectEnded() frees it once its thread has ended.
    m_current->control.stop = true;
    m_current = nullptr;
    m_progressTimer.stop();
}

void BackgroundRunner::collectEnded() {
    // A slot below may start the next job, so the list is looked at afresh after each.
    for (std::size_t i = 0; i < m_jobs.size();) {
        if (!m_jobs[i]->m_ended) {
            ++i;
            continue;
        }
        m_jobs[i]->m_thread.join();
        const std::unique_ptr<Job> done = std::move(m_jobs[i]);
        // i stays put, as the next job has moved into its place.
        m_jobs.erase(m_jobs.begin() + static_cast<std::ptrdiff_t>(i));
        if (done.get() != m_current)
            continue;
        m_current = nullptr;
        m_progressTimer.stop();
        if (!done->m_error.isEmpty())
            emit failed(done->m_error);
        else
            finished(*done);
        emit idle();
    }
}

}  // namespace tavrel

#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tavrel {

// The jobs of a runner that works on threads of its own: the current one and any still winding
// down after a stop. A job has `control.stop`, which its worker heeds, `ended`, which the worker
// sets as its last act, and its `thread`. The runner's thread takes ended jobs out after the join,
// so every hand-over of a job's results is one the thread sanitizer can see.
template <class Job>
class WorkerJobs {
  public:
    WorkerJobs() = default;
    WorkerJobs(const WorkerJobs&) = delete;
    WorkerJobs& operator=(const WorkerJobs&) = delete;
    // Stops every job and waits for its thread.
    ~WorkerJobs() {
        for (const auto& job : m_jobs)
            job->control.stop = true;
        for (const auto& job : m_jobs)
            if (job->thread.joinable())
                job->thread.join();
    }

    Job* add(std::unique_ptr<Job> job) {
        m_jobs.push_back(std::move(job));
        return m_jobs.back().get();
    }

    // Hands every ended job, joined and out of the list, to done. done may add jobs (a slot
    // starting the next request), so the list is looked at afresh after each.
    template <class Done>
    void collectEnded(Done&& done) {
        for (std::size_t i = 0; i < m_jobs.size();) {
            if (!m_jobs[i]->ended) {
                ++i;
                continue;
            }
            m_jobs[i]->thread.join();
            std::unique_ptr<Job> ended = std::move(m_jobs[i]);
            m_jobs.erase(m_jobs.begin() + static_cast<std::ptrdiff_t>(i));
            done(std::move(ended));
        }
    }

  private:
    std::vector<std::unique_ptr<Job>> m_jobs;
};

}  // namespace tavrel

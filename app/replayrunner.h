#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include "app/backgroundrunner.h"
#include "simbridge/report.h"

namespace tavrel {

struct FoughtRequest;

// Fights one battle of the last fought request again on a thread of its own and hands over its
// round-by-round report; the window stays free meanwhile. One replay counts at a time: a newer
// one, or stop(), ends the one before without a report.
class ReplayRunner : public BackgroundRunner {
    Q_OBJECT

  public:
    explicit ReplayRunner(QObject* parent = nullptr);

    // The request whose battles are replayed: its set-up and its seed. Null forgets it; a replay
    // under way goes on.
    void setRequest(std::shared_ptr<const FoughtRequest> request);
    bool hasRequest() const { return m_request != nullptr; }

    // The battles that the request's statistics name.
    enum class Named { Best, Worst, Median };

    // Fights battle number battle (from 1) of the request again; nothing without a request.
    // named: which of the named battles it is, handed over with its report.
    void replay(std::int64_t battle, std::optional<Named> named = std::nullopt);
    void replayNamed(Named which);

  signals:
    void started(std::int64_t battle);
    // Every kProgressIntervalMs while it runs: the round the battle is in.
    void progressed(std::int64_t battle, std::int32_t round);
    void reported(std::shared_ptr<const BattleReport> report,
                  std::optional<ReplayRunner::Named> named);

  private:
    void finished(Job& done) override;
    void progress(Job& current) override;

    std::shared_ptr<const FoughtRequest> m_request;
};

}  // namespace tavrel

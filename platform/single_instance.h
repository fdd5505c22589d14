#pragma once

#include "base/time_source.h"

#include <QString>

#include <functional>
#include <memory>

namespace zaz {

// One running program per user session: a later start hands over to the running one,
// which comes forward, and ends at once.
class SingleInstance {
public:
    enum class Claim {
        First,       // this process runs the program; serve() then answers later starts
        HandedOver,  // the program runs already and was asked to come forward: end now
        NotAnswered, // the program runs already but took no hand-over: end now
        Unavailable, // no private place for a hand-over: run without one
    };

    virtual ~SingleInstance() = default;

    // Claims the session for this process or hands over to the one that has it. Needs no
    // application object, so a second start ends before it connects to the display.
    virtual Claim claim() = 0;
    // After a First claim, once the event loop exists: `activate` runs on it each time a
    // later start hands over. A start that stays silent is dropped after a short time, on
    // `time`'s timers.
    virtual void serve(std::function<void()> activate, TimeSource &time) = 0;
    // Why the last claim was not First or HandedOver, or why a First claim cannot answer
    // later starts, for a line on standard error; empty when nothing is wrong.
    virtual QString error() const = 0;
};

// The hand-over of the program named `appID`, in a folder of the user's runtime folder.
std::unique_ptr<SingleInstance> createSingleInstance(const QString &appID);

} // namespace zaz

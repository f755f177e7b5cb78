#include "support/AnimationDriver.h"

#include <QCoreApplication>
#include <QEvent>

namespace testsupport {

namespace {

// Long enough for any finite animation of ours to end within one step.
constexpr std::chrono::milliseconds finishStep = std::chrono::hours(1);
constexpr int finishRounds = 20;

} // namespace

AnimationDriver::AnimationDriver()
{
    install();
}

AnimationDriver::~AnimationDriver()
{
    uninstall();
}

qint64 AnimationDriver::elapsed() const
{
    return _now;
}

void AnimationDriver::start()
{
    // Qt's animation timer counts from zero whenever its driver (re)starts.
    _now = 0;
    QAnimationDriver::start();
}

void AnimationDriver::deliverPendingStarts()
{
    // Qt registers started animations, and starts or stops its driver, through
    // queued calls; a few rounds take in chains of them.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

void AnimationDriver::advanceBy(std::chrono::milliseconds step)
{
    deliverPendingStarts();
    if (!isRunning())
        return;
    _now += step.count();
    advance();
    deliverPendingStarts();
}

bool AnimationDriver::finishAll()
{
    for (int round = 0; round < finishRounds; ++round) {
        if (!anyRunning())
            return true;
        advanceBy(finishStep);
    }
    return !anyRunning();
}

bool AnimationDriver::anyRunning()
{
    deliverPendingStarts();
    return isRunning();
}

} // namespace testsupport

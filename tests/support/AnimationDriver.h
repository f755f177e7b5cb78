#pragma once

#include <QAnimationDriver>

#include <chrono>

namespace testsupport {

// Puts animation time in the test's hands. While an AnimationDriver lives,
// every QAbstractAnimation of this thread (app::AnimatedValue's among them,
// wherever they sit inside a widget) moves only when the test advances it,
// so a test never waits for an animation and never looks for animation
// objects inside a widget:
//
//     testsupport::AnimationDriver animations;  // first, e.g. a fixture member
//     button.setCommandState(app::WakeUpSuccessState(), app::Motion::Animate);
//     EXPECT_TRUE(animations.anyRunning());
//     animations.advanceBy(50ms);               // a quarter of a 200 ms turn
//     ...
//     animations.finishAll();                   // every animation at its end
//
// Animations started are picked up from the event queue, so advancing also
// delivers the queued calls (QEvent::MetaCall) pending at that moment. One
// driver at a time; it must outlive no QApplication.
class AnimationDriver final : public QAnimationDriver
{
public:
    AnimationDriver();
    ~AnimationDriver() override;

    // Lets `step` of animation time pass for every running animation.
    void advanceBy(std::chrono::milliseconds step);

    // Advances until no animation runs any more, including animations that
    // others start when they finish. Returns false when some still run after
    // a long bound (an endlessly looping animation).
    bool finishAll();

    // Whether any animation is running (or started and waiting to run).
    bool anyRunning();

    qint64 elapsed() const override;

protected:
    void start() override;

private:
    // Lets the animation timers take in animations started or stopped since.
    void deliverPendingStarts();

    qint64 _now = 0;
};

} // namespace testsupport

#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace testsupport {

// Answers ICMP echo requests to this host's IPv4 addresses itself, each a
// known time after it arrived, in place of the kernel: a stand-in for a slow
// link where netem is missing. Starting it switches the kernel's own echo
// replies off (net.ipv4.icmp_echo_ignore_all) in this network namespace;
// stopping it switches them back on. That setting is the namespace's, so use
// it only in an isolated child (IsolatedChild.h), whose namespace nobody shares.
//
// Runs on a thread of its own, so a busy test thread does not stretch the delay.
class DelayedEchoResponder
{
public:
    ~DelayedEchoResponder();
    DelayedEchoResponder(const DelayedEchoResponder &) = delete;
    DelayedEchoResponder &operator=(const DelayedEchoResponder &) = delete;

    // Refuses outside a private network namespace, or without a raw socket.
    static std::unique_ptr<DelayedEchoResponder> start(std::chrono::milliseconds delay, QString *error);

    // Echo replies sent so far.
    int answered() const { return _answered.load(); }

private:
    DelayedEchoResponder(int socket, int wake, std::chrono::milliseconds delay);
    void run();

    int _socket;
    int _wake;
    std::chrono::milliseconds _delay;
    std::atomic<int> _answered{0};
    std::thread _thread;
};

} // namespace testsupport

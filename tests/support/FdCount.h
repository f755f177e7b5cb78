#pragma once

#include <QStringList>

#include <sys/resource.h>
#include <vector>

namespace testsupport {

// Number of file descriptors this process holds open (from /proc/self/fd).
int openFileDescriptorCount();

// Number of sockets among them: what a page that opens connections must close again, while the
// files its first paint opens (fonts, pictures) may stay.
int openSocketCount();

// While it lives, this process can open no more descriptors: the limit is lowered and what is left
// under it is taken. Log lines written meanwhile are kept in `messages` (the message handler needs
// no descriptor).
class DescriptorExhaustion
{
public:
    DescriptorExhaustion();
    ~DescriptorExhaustion();
    DescriptorExhaustion(const DescriptorExhaustion &) = delete;
    DescriptorExhaustion &operator=(const DescriptorExhaustion &) = delete;

    // Descriptors taken; zero when the limit could not be lowered.
    int taken() const { return int(_fillers.size()); }
    // Gives the descriptors back and restores the limit; the log lines stay readable.
    void release();
    const QStringList &messages() const { return _messages; }

private:
    rlimit _original{};
    std::vector<int> _fillers;
    QStringList _messages;
    bool _released = false;
};

} // namespace testsupport

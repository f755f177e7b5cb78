#pragma once

namespace testsupport {

// Number of file descriptors this process holds open (from /proc/self/fd).
int openFileDescriptorCount();

} // namespace testsupport

/*
 * Implements the one-way close of a cubit; the typed subclass drops its listeners.
 */
#include "platform/bloc/CubitBase.h"

namespace platform::bloc {

CubitBase::CubitBase(QObject *parent)
    : QObject(parent)
{
}

CubitBase::~CubitBase() = default;

void CubitBase::close()
{
    // A second close() returns here, so dropListeners() runs at most once.
    if (_closed)
        return;
    _closed = true;
    dropListeners();
}

} // namespace platform::bloc

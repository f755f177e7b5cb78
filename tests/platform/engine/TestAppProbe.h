#pragma once

#include "platform/engine/EngineContext.h"
#include "platform/engine/MethodResponse.h"

// Published by the engine test as plugin "TestAppProbe"; the test App library
// reports through it what its entry point saw.
class TestAppProbe
{
public:
    virtual ~TestAppProbe() = default;

    virtual void entered(platform::engine::EngineContext *context) = 0;
    virtual void answered(const platform::engine::MethodResponse &response) = 0;
};

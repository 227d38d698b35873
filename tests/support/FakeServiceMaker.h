#pragma once

#include "core/fake/FakeServiceBoot.h"
#include "engine/app/RavuCore.h"

namespace ravu::test
{

/** Hands the core root the fake's boot as its in-process service for as long as it lives, as
    the development program does at its start. Declare it before the core it serves. */
struct FakeServiceMaker
{
    FakeServiceMaker() { core::RavuCore::inProcessServiceMaker() = core::FakeServiceBoot::make; }
    ~FakeServiceMaker() { core::RavuCore::inProcessServiceMaker() = nullptr; }
};

} // namespace ravu::test

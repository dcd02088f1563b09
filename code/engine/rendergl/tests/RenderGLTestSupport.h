// Shared by the GL back end's tests.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

namespace rendergl_test
{
// SDL keeps its video driver's state until SDL_Quit; the tests end it so the leak check sees only ours.
class tSDLEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { SDL_Quit(); }
};
} // namespace rendergl_test

#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kelvo::test
{

/** A window size for the tests that draw at several, with the UI scale it must give. */
struct WindowSize
{
    int width, height;
    float scale; // worked out by hand from the size
};

/** "WIDTHxHEIGHT": the name of a parameterised case. */
inline std::string sizeName (const ::testing::TestParamInfo<WindowSize>& info)
{
    return std::to_string (info.param.width) + "x" + std::to_string (info.param.height);
}

} // namespace kelvo::test

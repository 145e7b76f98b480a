#pragma once

/** The numeric constants every part of the engine shares, as the nearest doubles: one
    definition, so that a signal and the analysis that expects it agree to the last bit. */
namespace kelvo
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi; // exact: doubling a double only moves its exponent
constexpr double kLn2 = 0.6931471805599453;

} // namespace kelvo

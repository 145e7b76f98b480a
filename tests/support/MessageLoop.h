#pragma once

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

/** The test's own thread is the framework's message thread. These serve its message loop
    while a test waits, and stand in for a host's thread that calls the processor meanwhile. */
namespace kelvo::test
{

/** Runs the message loop until `done` or 60 s; false when the time ran out. */
template <typename Done>
bool pumpUntil (Done done)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

/** Runs the message loop for `ms` milliseconds: a slice of it, for a loop that waits on
    something else. */
inline void pumpFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

/** Runs the message loop until every message posted to it before this call has been
    delivered (the loop delivers in order: a message of our own, posted now, comes after
    them all), at most 60 s; false when the time ran out. What a delivered message posts in
    turn may still be queued. */
inline bool pumpPosted()
{
    auto reached = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([reached] { *reached = true; });
    return pumpUntil ([&reached] { return reached->load(); });
}

/** Runs `fn` on a thread of its own, as a host's thread, while this (the message) thread
    serves the message loop; returns once it has ended. */
template <typename Fn>
void onHostThread (Fn&& fn)
{
    std::atomic<bool> finished { false };
    std::thread host ([&] { fn(); finished = true; });
    EXPECT_TRUE (pumpUntil ([&] { return finished.load(); }));
    host.join();
}

} // namespace kelvo::test

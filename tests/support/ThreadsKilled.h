#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace kelvo::test
{

/** While it lives, counts the threads the framework had to kill because they did not end
    within the limit their owner gave them to stop (a juce::Thread's stopThread reports each
    through the framework's logger). A thread that ends by itself, however slowly the machine
    runs, is not counted: where a test asks "did it end by itself within its stop limit", this
    answers without a clock of the test's own.

    Installs itself as the framework's logger for as long as it lives (the report comes from
    the thread that stops the other): make it before that stop, and let no other logger be
    installed meanwhile. Other messages go where the framework sends them without a logger. */
class ThreadsKilled : private juce::Logger
{
public:
    ThreadsKilled() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~ThreadsKilled() override { juce::Logger::setCurrentLogger (previous); }

    ThreadsKilled (const ThreadsKilled&) = delete;
    ThreadsKilled& operator= (const ThreadsKilled&) = delete;

    int count() const { return kills.load(); }

private:
    void logMessage (const juce::String& message) override
    {
        if (message.contains ("killing thread by force"))
            ++kills;
        else
            juce::Logger::outputDebugString (message);
    }

    juce::Logger* previous;
    std::atomic<int> kills { 0 };
};

} // namespace kelvo::test

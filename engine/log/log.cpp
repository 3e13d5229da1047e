/*
 * Passes each message, on the calling thread, to stderr and then to the attached sinks in order of
 * their ids. One mutex guards the shared state and stays locked while the sinks run, so a sink
 * must not log, attach or remove sinks itself. LogCapture is such a sink with its own mutex, taken
 * inside the first, so its entries can be read while other threads log.
 */
#include "engine/log/log.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <set>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    // A count, not a flag: two silencing captures alive make 2, and the first one to go leaves 1,
    // so the console stays off.
    int consoleOff = 0;
    std::set<std::string, std::less<>> reported;
};

LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

void Log::Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Log::Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Log::Error(std::string_view message) {
    Write(LogLevel::Error, message);
}

void Log::Write(LogLevel level, std::string_view message) {
    // The copy gives fprintf the terminating zero that a string_view need not have.
    LogEntry entry{level, std::string(message)};
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.consoleOff == 0) {
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), entry.message.c_str());
    }
    for (auto& [id, sink] : state.sinks) {
        sink(entry);
    }
}

void Log::ErrorOnce(std::string_view message) {
    {
        // The lock ends with this block because Write takes the same mutex, which one thread must
        // not lock twice.
        LogState& state = State();
        std::lock_guard lock(state.mutex);
        if (!state.reported.emplace(message).second) {
            return;
        }
    }
    Write(LogLevel::Error, message);
}

int Log::AddSink(Sink sink) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    int id = state.nextId++;
    state.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.sinks.erase(id);
}

void Log::SetConsoleEnabled(bool enabled) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.consoleOff = enabled ? 0 : 1;
}

LogCapture::LogCapture(bool silenceConsole) {
    mSinkId = Log::AddSink([this](const LogEntry& entry) {
        std::lock_guard lock(mMutex);
        mEntries.push_back(entry);
    });
    if (silenceConsole) {
        LogState& state = State();
        std::lock_guard lock(state.mutex);
        ++state.consoleOff;
        mSilenced = true;
    }
}

LogCapture::~LogCapture() {
    // Waits for a Write in progress, so once it returns no sink call can reach this object's
    // members while they are destroyed.
    Log::RemoveSink(mSinkId);
    if (mSilenced) {
        LogState& state = State();
        std::lock_guard lock(state.mutex);
        --state.consoleOff;
    }
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(mMutex);
    return mEntries;
}

bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(mMutex);
    for (const LogEntry& e : mEntries) {
        if (e.level == level && e.message.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mMutex);
    int n = 0;
    for (const LogEntry& e : mEntries) {
        // Counts lines, not occurrences: a line holding the text twice adds one.
        if (e.message.find(text) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

int LogCapture::CountLevel(LogLevel level) const {
    std::lock_guard lock(mMutex);
    int n = 0;
    for (const LogEntry& e : mEntries) {
        n += e.level == level ? 1 : 0;
    }
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mMutex);
    mEntries.clear();
}

}  // namespace engine

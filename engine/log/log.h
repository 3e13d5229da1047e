#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// One logged line.
struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;
};

/// The engine's log. Thread-safe: worker threads may log too. Lines go to every attached sink;
/// the console sink (stderr) is on unless switched off.
class Log {
public:
    using Sink = std::function<void(const LogEntry&)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);
    /// Logs an error the first time this exact message comes in the run and drops it after: for a
    /// missing resource that every frame, object or wheel would report again.
    static void ErrorOnce(std::string_view message);

    /// Attaches a sink; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    /// Switches the console sink on or off (tests switch it off to keep their output short).
    static void SetConsoleEnabled(bool enabled);

    static const char* LevelName(LogLevel level);
};

/// Records every line logged while it lives; tests assert on what it saw.
class LogCapture {
public:
    explicit LogCapture(bool silenceConsole = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// A copy of the lines seen so far, in order.
    std::vector<LogEntry> Entries() const;
    /// True when some line of that level (any level when omitted) contains the text.
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    /// How many lines contain the text.
    int Count(std::string_view text) const;
    int CountLevel(LogLevel level) const;
    void Clear();

private:
    mutable std::mutex mMutex;
    std::vector<LogEntry> mEntries;
    int mSinkId = -1;
    bool mSilenced = false;
};

}  // namespace engine

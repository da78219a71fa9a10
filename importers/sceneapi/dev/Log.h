// The diagnostic log of the live connection: "sceneapi.log" in the installed
// renderer's resource folder. A FILE_LOG statement builds one line and writes
// it when the statement ends; when the level is not admitted or the file is
// not open, the message is not evaluated at all.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>

enum LogLevel {
    logERROR = 0,
    logWARNING = 1,
    logINFO = 2,
    logDEBUG = 3,
    logDEBUG1 = 4,
    logDEBUG2 = 5,
    logDEBUG3 = 6,
    logDEBUG4 = 7,
    logNONE = 8,
};

// The highest level that is written.
const LogLevel logThreshold = logDEBUG4;

// The message with its control characters escaped, so that one statement is
// always one line: a line feed as \n, a carriage return as \r, a tab as \t,
// every other one as \x and two hexadecimal digits.
std::string LogEscape(const std::string& message);

// The time text of a line: local "HH:mm:ss", ".", and the milliseconds since
// the process's first log line, modulo 1000.
std::string NowTime();

template <typename OutputPolicy>
class Log {
public:
    Log() = default;
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    virtual ~Log();

    // Writes the prefix of the line and returns the stream for the message.
    std::ostringstream& entry(LogLevel level, const char* sourcePath, int line);

    static const char* levelName(LogLevel level);

protected:
    std::ostringstream os;

private:
    std::size_t prefixLength = 0;  // the message starts here in os
};

// Owns the process-wide log stream and writes finished lines to it.
class Output2FILE {
public:
    // The log stream, opened on first use; null while it cannot be opened.
    static FILE* logFile();
    // Writes a finished line to the stream when it is open.
    static void output(const std::string& line);

private:
    static FILE*& stream();
};

class FILELog : public Log<Output2FILE> {};

template <typename OutputPolicy>
Log<OutputPolicy>::~Log()
{
    const std::string line = os.str();
    const std::size_t start = prefixLength < line.size() ? prefixLength : line.size();
    OutputPolicy::output(line.substr(0, start) + LogEscape(line.substr(start)) + '\n');
}

template <typename OutputPolicy>
std::ostringstream& Log<OutputPolicy>::entry(LogLevel level, const char* sourcePath, int line)
{
    const char* base = sourcePath;
    for (const char* p = sourcePath; *p; ++p) {
        if (*p == '\\' || *p == '/') base = p + 1;
    }
    os << base << ":" << line << " "
       << "- " << NowTime() << " " << levelName(level) << ": "
       << " ";
    prefixLength = os.str().size();
    return os;
}

template <typename OutputPolicy>
const char* Log<OutputPolicy>::levelName(LogLevel level)
{
    static const char* const names[] = {"ERROR",  "WARNING", "INFO",   "DEBUG", "DEBUG1",
                                        "DEBUG2", "DEBUG3",  "DEBUG4", "NONE"};
    return level >= logERROR && level <= logNONE ? names[level] : "NONE";
}

#define FILE_LOG(level)                                                \
    if ((level) > logThreshold || Output2FILE::logFile() == nullptr) { \
    } else                                                             \
        FILELog().entry((level), __FILE__, __LINE__)

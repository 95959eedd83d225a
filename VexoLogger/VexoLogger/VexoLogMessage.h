#pragma once

#include <memory>
#include <optional>
#include <string>

#include "VexoLogger/Bundle.h"
#include "VexoLogger/DateFormatter.h"
#include "VexoLogger/LogLevel.h"

namespace vexo {

// One message, made on the calling thread: it notes that thread and its queue's label at the
// moment of the call, so the line shows where the call was made, not where it was written.
class VexoLogMessage {
public:
    struct Fields {
        std::string message;
        LogLevel level = LogLevel::verbose;
        LogFlag flag = LogFlag::verbose;
        int context = 0;
        std::string file;
        std::string function;
        unsigned line = 0;
        std::optional<std::string> tag;
        // Absent: the time of construction.
        std::optional<Timestamp> timestamp;
    };

    VexoLogMessage(std::shared_ptr<const Bundle> bundle, Fields fields);

    const std::shared_ptr<const Bundle>& bundle() const { return m_bundle; }
    const std::string& message() const { return m_message; }
    LogLevel level() const { return m_level; }
    LogFlag flag() const { return m_flag; }
    int context() const { return m_context; }
    const std::string& file() const { return m_file; }
    const std::string& function() const { return m_function; }
    unsigned line() const { return m_line; }
    const std::optional<std::string>& tag() const { return m_tag; }
    Timestamp timestamp() const { return m_timestamp; }
    // The Linux thread id and the thread's name.
    long threadID() const { return m_threadID; }
    const std::string& threadName() const { return m_threadName; }
    const std::string& queueLabel() const { return m_queueLabel; }

    // Same object, or every field equal (the bundle by identity).
    friend bool operator==(const VexoLogMessage& left, const VexoLogMessage& right);

private:
    std::shared_ptr<const Bundle> m_bundle;
    std::string m_message;
    LogLevel m_level;
    LogFlag m_flag;
    int m_context;
    std::string m_file;
    std::string m_function;
    unsigned m_line;
    std::optional<std::string> m_tag;
    Timestamp m_timestamp;
    long m_threadID;
    std::string m_threadName;
    std::string m_queueLabel;
};

}  // namespace vexo

/*
 * Captures a log call as a value, together with the thread and queue it was made on. The
 * constructor reads these from the current thread, so a message must be built where the call
 * happens, before any hand-over to another queue.
 */
#include "VexoLogger/VexoLogMessage.h"

#include <sys/prctl.h>
#include <unistd.h>

#include "dispatch/Queue.h"

namespace vexo {

namespace {

// Asked once per thread: the name is set when a thread starts, and a log call stays cheap.
struct CallingThread {
    long id;
    std::string name;

    CallingThread() : id(static_cast<long>(::gettid())) {
        // Linux thread names take at most 16 bytes with their terminator, so the zeroed buffer
        // always ends in a null. If the call fails, the name stays empty.
        char buffer[17] = {};
        if (::prctl(PR_GET_NAME, buffer) == 0) {
            name = buffer;
        }
    }
};

const CallingThread& callingThread() {
    thread_local const CallingThread thread;
    return thread;
}

}  // namespace

VexoLogMessage::VexoLogMessage(std::shared_ptr<const Bundle> bundle, Fields fields)
    : m_bundle(std::move(bundle)),
      m_message(std::move(fields.message)),
      m_level(fields.level),
      m_flag(fields.flag),
      m_context(fields.context),
      m_file(std::move(fields.file)),
      m_function(std::move(fields.function)),
      m_line(fields.line),
      m_tag(std::move(fields.tag)),
      m_timestamp(fields.timestamp.value_or(std::chrono::system_clock::now())),
      m_threadID(callingThread().id),
      m_threadName(callingThread().name),
      m_queueLabel(dispatch::currentQueueLabel()) {}

bool operator==(const VexoLogMessage& left, const VexoLogMessage& right) {
    if (&left == &right) {
        return true;
    }
    // Messages built from equal fields still differ if made on different threads or queues, or if
    // their timestamps were taken from the clock.
    return left.m_tag == right.m_tag && left.m_message == right.m_message &&
           left.m_flag == right.m_flag && left.m_level == right.m_level &&
           left.m_context == right.m_context && left.m_file == right.m_file &&
           left.m_function == right.m_function && left.m_line == right.m_line &&
           left.m_timestamp == right.m_timestamp && left.m_bundle == right.m_bundle &&
           left.m_threadID == right.m_threadID && left.m_threadName == right.m_threadName &&
           left.m_queueLabel == right.m_queueLabel;
}

}  // namespace vexo

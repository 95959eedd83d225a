/*
 * Builds a log line from left to right out of the components switched on in the options, then "> "
 * and the message. Each component brings its own trailing space, so one that is off or has no
 * value leaves no gap. Names, labels and function text are escaped here, while the message is
 * appended unchanged.
 */
#include "VexoLogger/VexoLogFormatter.h"

#include <filesystem>

#include "VexoLogger/EscapedText.h"
#include "dispatch/MainQueue.h"

namespace vexo {

// Each flag is a separate bit, so sets combine without loss. The constexpr constructor makes these
// constants ready before any dynamic initialisation, so other static objects can use them.
const VexoLogFormatter::Options VexoLogFormatter::Options::date{1};
const VexoLogFormatter::Options VexoLogFormatter::Options::bundle{2};
const VexoLogFormatter::Options VexoLogFormatter::Options::level{4};
const VexoLogFormatter::Options VexoLogFormatter::Options::threadName{8};
const VexoLogFormatter::Options VexoLogFormatter::Options::fileName{16};
const VexoLogFormatter::Options VexoLogFormatter::Options::lineNumber{32};
const VexoLogFormatter::Options VexoLogFormatter::Options::functionName{64};

VexoLogFormatter::Options::Options(std::initializer_list<Options> options) {
    for (Options option : options) {
        m_rawValue |= option.m_rawValue;
    }
}

VexoLogFormatter::VexoLogFormatter(Options outputOptions, std::string dateFormat)
    : m_outputOptions(outputOptions), m_dateFormat(std::move(dateFormat)) {}

std::string VexoLogFormatter::format(const VexoLogMessage& message) const {
    std::string line;
    line.reserve(64 + message.message().size());
    const auto add = [&line](const std::string& component) {
        line += component;
        line += ' ';
    };
    if (m_outputOptions.contains(Options::date)) {
        add(cachedDateFormatter(m_dateFormat).string(message.timestamp()));
    }
    // Only bundles other than the main one are named; one without a name adds nothing.
    if (m_outputOptions.contains(Options::bundle) && message.bundle() &&
        !message.bundle()->isMain()) {
        if (auto name = bundleName(*message.bundle())) {
            add("[" + escapedText(*name) + "]");
        }
    }
    if (m_outputOptions.contains(Options::level)) {
        add("[" + text(message.level()) + "]");
    }
    if (m_outputOptions.contains(Options::threadName)) {
        // Compares queue labels, not threads: the message carries the label noted when it was
        // made, and formatting may happen elsewhere.
        const bool onMain = message.queueLabel() == dispatch::main().label();
        add(onMain ? std::string("[main]") : escapedText(message.queueLabel()));
    }
    // File and line share one pair of brackets: "src/a.cpp" and 12 give "[a.cpp:12]". Without a
    // file, or with fileName off, the line stands alone as "[12]", and a line of 0 is then left
    // out.
    if (m_outputOptions.contains(Options::fileName) && !message.file().empty()) {
        std::string component =
            "[" + escapedText(std::filesystem::path(message.file()).filename().string());
        if (m_outputOptions.contains(Options::lineNumber)) {
            component += ":" + std::to_string(message.line());
        }
        add(component + "]");
    } else if (m_outputOptions.contains(Options::lineNumber) && message.line() != 0) {
        add("[" + std::to_string(message.line()) + "]");
    }
    if (m_outputOptions.contains(Options::functionName) && !message.function().empty()) {
        add(escapedText(message.function()));
    }
    // The message as it stands: the logger escaped what callers gave it (Logger::log).
    line += "> ";
    line += message.message();
    return line;
}

}  // namespace vexo

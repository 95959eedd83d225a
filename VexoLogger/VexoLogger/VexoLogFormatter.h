/*
 * Declares the line formatter and the bit set that selects its components. The options and date
 * format are fixed at construction, and format reads them for each message.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "VexoLogger/VexoLogMessage.h"

namespace vexo {

// Turns one message into the text of one log line (without the line break). Immutable: format()
// is safe from any thread, each thread using its own date formatter.
class VexoLogFormatter {
public:
    class Options {
    public:
        static const Options date;
        static const Options bundle;
        static const Options level;
        static const Options threadName;
        static const Options fileName;
        static const Options lineNumber;
        static const Options functionName;

        constexpr Options() = default;
        // Being explicit, it keeps a plain number from converting to Options, so Options{1}
        // selects this constructor and not the initializer_list one.
        constexpr explicit Options(std::uint8_t rawValue) : m_rawValue(rawValue) {}
        Options(std::initializer_list<Options> options);

        constexpr std::uint8_t rawValue() const { return m_rawValue; }
        constexpr bool contains(Options other) const {
            // True only when all bits of other are set: date and level make 5, which contains
            // level (5 & 4 = 4) but not date with bundle (5 & 3 = 1). An empty set is contained in
            // every set.
            return (m_rawValue & other.m_rawValue) == other.m_rawValue;
        }
        constexpr Options operator|(Options other) const {
            return Options(m_rawValue | other.m_rawValue);
        }
        constexpr Options operator&(Options other) const {
            return Options(m_rawValue & other.m_rawValue);
        }
        friend constexpr bool operator==(Options, Options) = default;

    private:
        std::uint8_t m_rawValue = 0;
    };

    VexoLogFormatter(Options outputOptions, std::string dateFormat);

    std::string format(const VexoLogMessage& message) const;

    Options outputOptions() const { return m_outputOptions; }
    const std::string& dateFormat() const { return m_dateFormat; }

private:
    Options m_outputOptions;
    std::string m_dateFormat;
};

}  // namespace vexo

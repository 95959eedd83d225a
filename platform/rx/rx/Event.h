#pragma once

#include <exception>
#include <optional>
#include <variant>

namespace rx {

// The value of a stream that carries no value.
struct Unit {
    friend bool operator==(Unit, Unit) = default;
};

// A stream's error.
using Error = std::exception_ptr;

// The error as E (or a class derived from it), or none.
template <class E>
std::optional<E> errorAs(const Error& error) {
    if (!error) {
        return std::nullopt;
    }
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        return e;
    } catch (...) {
        return std::nullopt;
    }
}

namespace detail {

struct Completed {};

// One call on an observer: a value, the error or the completion.
template <class T>
using Event = std::variant<T, Error, Completed>;

template <class T>
bool isEnd(const Event<T>& event) {
    return event.index() != 0;
}

}  // namespace detail

}  // namespace rx

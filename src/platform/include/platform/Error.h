#pragma once

#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace tarnvell::platform {

// An error that ends the handler it happens in. Every handler entry catches it
// and shows message() in the default error box, the way the framework reports
// a conversion or I/O error; the program keeps running.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

// The default error box's text for any exception that ends a handler: the
// platform's own message, or the system's for memory that ran out.
std::string errorBoxText(const std::exception& error);

// A text that is not an integer, a date or a time.
class ConvertError : public Error {
public:
    using Error::Error;
};

// A file that could not be opened or read where the program needed it.
class InOutError : public Error {
public:
    using Error::Error;
};

// A list position that names no entry.
class ListIndexError : public Error {
public:
    using Error::Error;
};

inline std::string errorBoxText(const std::exception& error)
{
    if (dynamic_cast<const std::bad_alloc*>(&error))
        return "メモリが不足しています";
    return error.what();
}

} // namespace tarnvell::platform

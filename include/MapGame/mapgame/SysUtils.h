// Errors: exceptions derived from Exception, whose what() is the message the
// application shows to the user, and the formatting of their messages.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace mapgame {

class Exception : public std::exception {
public:
    explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const noexcept { return FMessage; }
    // True for a failure reported before whose cause has not gone away
    // since; the application does not show it again.
    bool Repeated() const noexcept { return FRepeated; }
    void SetRepeated(bool Value) noexcept { FRepeated = Value; }
    // The system's own reason beside the message (empty when there is
    // none): shown under the message in the error box.
    const std::string& Detail() const noexcept { return FDetail; }
    void SetDetail(std::string Value) { FDetail = std::move(Value); }

private:
    std::string FMessage;
    std::string FDetail;
    bool FRepeated = false;
};

// Floating-point errors.
class EMathError : public Exception {
    using Exception::Exception;
};
class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};
class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};
class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
};

// Integer errors.
class EIntError : public Exception {
    using Exception::Exception;
};
class EDivByZero : public EIntError {
public:
    EDivByZero() : EIntError("Division by zero") {}
};

// A list index outside the list ("List index out of bounds (%d)").
class EListError : public Exception {
    using Exception::Exception;
};

// printf-style formatting of an error message.
std::string Format(const char* Fmt, ...) __attribute__((format(printf, 1, 2)));

} // namespace mapgame

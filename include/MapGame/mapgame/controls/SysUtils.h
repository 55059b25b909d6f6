// Errors: exceptions derived from Exception, whose what() is the message the
// application shows to the user, and the formatting of their messages.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>

namespace mapgame {

// The base of every error the component and the application raise. Its
// message is the text the user sees; a detail and a repeated mark may go
// with it.
//
// A message is written without a final full stop, and names the file and
// the place it concerns ("Cannot load font "x.ttf" (reason)"). Wherever it
// is shown (the error box, OnException, standard error) a full stop is
// added when its last character's code is above that of the full stop
// (MessageForDisplay): so a message ending in a letter or a digit is shown
// with one, and one ending in a closing parenthesis or a quotation mark as
// it is.
class Exception : public std::exception {
public:
    // An error with Message as the text shown to the user.
    explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
    // The message, as for Message(); valid while the error exists.
    const char* what() const noexcept override { return FMessage.c_str(); }
    // The message shown to the user.
    const std::string& Message() const noexcept { return FMessage; }
    // True for a failure reported before whose cause has not gone away
    // since; the application does not show it again.
    bool Repeated() const noexcept { return FRepeated; }
    // Marks the error as repeated (or not); see Repeated.
    void SetRepeated(bool Value) noexcept { FRepeated = Value; }
    // The system's own reason beside the message (empty when there is
    // none): shown under the message in the error box.
    const std::string& Detail() const noexcept { return FDetail; }
    // Sets the system's reason shown under the message; see Detail.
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
// A floating-point division of a nonzero number by zero.
class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};
// An invalid floating-point operation, such as 0 / 0 or a value that is not
// a number where one is needed.
class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};
// A floating-point result too large to be represented.
class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
};

// Integer errors.
class EIntError : public Exception {
    using Exception::Exception;
};
// An integer division or remainder with a zero divisor.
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

// Where the diagnostic lines go that are not errors shown to the user:
// SDL's own log, the picture decoders' warnings, the system's reason for a
// step of the drawing system that fails, a MAPGAME_DRAW value not
// understood, and the error that ends a program ("title: message"). One
// line each, without its newline; the sink may be called from any thread,
// one call at a time.
using TLogSink = std::function<void(const std::string& Line)>;
// Sends those lines to Sink from now on; an empty Sink silences them. They
// go to standard error (StandardErrorSink) until a program says otherwise.
void SetLogSink(TLogSink Sink);
// The sink at first: the line and a newline on standard error, flushed.
void StandardErrorSink(const std::string& Line);
// Gives Line to the sink.
void LogLine(const std::string& Line);

} // namespace mapgame

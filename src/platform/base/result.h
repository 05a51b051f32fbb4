#pragma once
// A value or the text of what went wrong. Engine services report failures with these instead of
// throwing; callers test ok() (or the bool conversion) before taking the value.
//
//   Result<Json> parsed = ParseJson(text);
//   if (!parsed) Log::Error(parsed.error());
//   return Error{"no such key"};  // converts to any Result<T> and to Status
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

#include "platform/base/log.h"

namespace grell {

struct Error {
    std::string message;
};

template <typename T>
class Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error.message)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Taking the value of a failed result is a programming error: it is logged and ends the process.
    T& value() & {
        CheckHasValue();
        return *std::get_if<0>(&state_);
    }
    const T& value() const& {
        CheckHasValue();
        return *std::get_if<0>(&state_);
    }
    T&& value() && {
        CheckHasValue();
        return std::move(*std::get_if<0>(&state_));
    }
    T value_or(T fallback) const& { return ok() ? *std::get_if<0>(&state_) : std::move(fallback); }
    T value_or(T fallback) && { return ok() ? std::move(*std::get_if<0>(&state_)) : std::move(fallback); }

    // Empty for a success.
    const std::string& error() const {
        static const std::string none;
        const std::string* message = std::get_if<1>(&state_);
        return message ? *message : none;
    }

private:
    void CheckHasValue() const {
        if (ok()) return;
        Log::Assert("Result has no value: " + error());
        std::abort();
    }

    std::variant<T, std::string> state_;
};

// Success or the text of a failure, for operations that return nothing.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace grell

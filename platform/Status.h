#pragma once
// Success or a failure with a message that the caller shows the user.

#include <QString>
#include <utility>

namespace platform {

class [[nodiscard]] Status {
  public:
    Status() = default;
    static Status success() { return Status(); }
    static Status failure(QString message) {
        Status s;
        s.failed_ = true;
        s.message_ = std::move(message);
        return s;
    }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& message() const { return message_; }

  private:
    bool failed_ = false;
    QString message_;
};

// A value, or the failure that kept it from being produced.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status failure) : status_(std::move(failure)) {}
    bool ok() const { return status_.ok(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return value_; }
    T& value() { return value_; }
    const Status& status() const { return status_; }

  private:
    T value_{};
    Status status_;
};

}  // namespace platform

/*
 * Walks a command line from left to right for a command's option parser. One index moves through
 * the argument list: by two for a separate value, by one for an inline value or a plain argument.
 * The helpers below turn a parse failure into a return value and an option's text into a table
 * index.
 */
#pragma once

#include <string>
#include <vector>

namespace velmora {

// Reads "--name value" and "--name=value" options in order.
class OptionReader {
  public:
    explicit OptionReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

    bool Done() const { return next_ >= arguments_.size(); }
    // A lone "-" is no option, so it can stand for standard input as a file name.
    bool PeekIsOption() const {
        return !Done() && arguments_[next_].size() > 1 && arguments_[next_][0] == '-' &&
               arguments_[next_] != "-";
    }
    // Neither this nor Peek() checks the range, so call them only while Done() is false.
    std::string Next() { return arguments_[next_++]; }
    const std::string& Peek() const { return arguments_[next_]; }

    // True when the next argument is `name`; its value goes to `value`. A missing value
    // sets `error` and gives false.
    bool Take(const std::string& name, std::string& value, std::string& error) {
        if (Done())
            return false;
        const std::string& current = arguments_[next_];
        if (current == name) {
            if (next_ + 1 >= arguments_.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            // The value is taken whatever it looks like, even when it starts with a dash.
            value = arguments_[next_ + 1];
            next_ += 2;
            return true;
        }
        // The "=" is part of the comparison, so "--unitx=g" does not match "--unit". "--unit="
        // matches and gives an empty value.
        if (current.compare(0, name.size() + 1, name + "=") == 0) {
            value = current.substr(name.size() + 1);
            ++next_;
            return true;
        }
        // Here `error` stays as it was, which is how a caller tells another option from a missing
        // value.
        return false;
    }

  private:
    // A reference, not a copy: the list must outlive the reader.
    const std::vector<std::string>& arguments_;
    size_t next_ = 0;
};

inline bool Fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

// The match is exact, case included; -1 means that no name matched.
template <size_t N>
int IndexOf(const char* const (&names)[N], const std::string& value) {
    for (size_t i = 0; i < N; ++i) {
        if (value == names[i])
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace velmora

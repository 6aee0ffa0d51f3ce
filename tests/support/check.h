#pragma once

// A check harness small enough to need nothing but the C++ standard library,
// for the checks of the Qt-free core, which run natively and, cross-built,
// under Wine where no Qt is at hand. A test is a function; its cases are rows of a table. A failed
// check ends its row, names the test, the row, the place and both values, and
// the other rows still run; runAll() returns non-zero when anything failed.

#include <concepts>
#include <cstdio>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace check {

// Thrown by a failed check; caught by the row or test it ends.
struct Failure {
    std::string text;
};

// Thrown by skip(); ends the row or test without failing it.
struct Skipped {
    std::string reason;
};

// Ends the current row or test as not applicable here (another system, no
// root), saying why.
[[noreturn]] inline void skip(const std::string &reason)
{
    throw Skipped{reason};
}

// Values are shown as C literals, so that a CR, a NUL or a stray byte is seen.
inline std::string show(std::string_view bytes)
{
    std::string text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\r': text += "\\r"; break;
        case '\n': text += "\\n"; break;
        case '\t': text += "\\t"; break;
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        default:
            if (byte >= 0x20 && byte < 0x7F) {
                text += c;
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
                text += escaped;
            }
        }
    }
    return text + "\"";
}

inline std::string show(const std::string &text)
{
    return show(std::string_view(text));
}

inline std::string show(const char *text)
{
    return show(std::string_view(text));
}

// UTF-16 text, such as a file name on Windows: one \u escape per code unit
// outside ASCII.
inline std::string show(std::u16string_view text)
{
    std::string shown = "u\"";
    for (const char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\') {
            shown += static_cast<char>(unit);
        } else {
            char escaped[12];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
            shown += escaped;
        }
    }
    return shown + "\"";
}

inline std::string show(const std::u16string &text)
{
    return show(std::u16string_view(text));
}

inline std::string show(bool value)
{
    return value ? "true" : "false";
}

template <std::integral T>
std::string show(T value)
{
    return std::to_string(value);
}

// An enumerator as its number.
template <typename T>
requires std::is_enum_v<T> std::string show(T value)
{
    return std::to_string(static_cast<std::underlying_type_t<T>>(value));
}

template <typename T>
std::string show(const std::optional<T> &value)
{
    return value ? show(*value) : std::string("nothing");
}

template <typename T>
std::string show(const std::vector<T> &items)
{
    std::string text = "{";
    for (std::size_t index = 0; index < items.size(); ++index)
        text += (index ? ", " : "") + show(items[index]);
    return text + "}";
}

inline std::string where(const char *file, int line)
{
    return std::string(file) + ":" + std::to_string(line);
}

inline void verify(bool condition, const char *conditionText, const char *file, int line)
{
    if (!condition)
        throw Failure{where(file, line) + ": " + conditionText + " is false"};
}

// As verify(), with what the failure means, such as a child's own message.
inline void verify(bool condition, const char *conditionText, const std::string &message, const char *file, int line)
{
    if (!condition)
        throw Failure{where(file, line) + ": " + conditionText + " is false: " + message};
}

template <typename Actual, typename Expected>
void compare(const Actual &actual, const Expected &expected, const char *actualText, const char *expectedText,
             const char *file, int line)
{
    if (actual == expected)
        return;
    throw Failure{where(file, line) + ": " + actualText + " == " + expectedText + "\n      actual:   " + show(actual) +
                  "\n      expected: " + show(expected)};
}

namespace detail {

struct State {
    std::string test;
    std::vector<std::string> failed;  // test or test/row, as reported
    bool skipped = false;             // the current test skipped itself or a row
};

inline State &state()
{
    static State instance;
    return instance;
}

inline void report(const std::string &name, const std::string &text)
{
    std::cout << "FAIL  " << name << "\n      " << text << "\n";
    state().failed.push_back(name);
}

// Runs one piece of a test; whatever escapes it is a failure under that name.
inline bool guarded(const std::string &name, const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const Failure &failure) {
        report(name, failure.text);
    } catch (const Skipped &skipped) {
        std::cout << "SKIP  " << name << ": " << skipped.reason << "\n";
        state().skipped = true;
        return true;
    } catch (const std::exception &error) {
        report(name, std::string("unexpected exception: ") + error.what());
    } catch (...) {
        report(name, "unexpected exception of unknown type");
    }
    return false;
}

}  // namespace detail

// Runs body for every row of table, each row on its own; rows have a name.
template <typename Table, typename Body>
void forEachRow(const Table &table, Body body)
{
    for (const auto &row : table) {
        const std::string name = detail::state().test + " / " + row.name;
        detail::guarded(name, [&] { body(row); });
    }
}

// The message of the exception of type E that action throws; nothing when it
// throws none.
template <typename E = std::exception>
std::optional<std::string> messageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const E &error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

// Prints a finding that is not a check, such as which of two allowed
// behaviours this system shows.
inline void note(const std::string &text)
{
    std::cout << "NOTE  " << detail::state().test << ": " << text << "\n";
}

struct Test {
    const char *name;
    void (*run)();
};

// Runs every test, or with arguments only the tests whose names contain one
// of them.
inline int runAll(std::span<const Test> tests, int argc = 0, char **argv = nullptr)
{
    detail::State &state = detail::state();
    for (const Test &test : tests) {
        bool chosen = argc < 2;
        for (int i = 1; i < argc && !chosen; ++i)
            chosen = std::string_view(test.name).find(argv[i]) != std::string_view::npos;
        if (!chosen)
            continue;
        state.test = test.name;
        state.skipped = false;
        const std::size_t failedBefore = state.failed.size();
        detail::guarded(test.name, test.run);
        if (state.failed.size() == failedBefore && !state.skipped)
            std::cout << "PASS  " << test.name << "\n";
    }
    if (state.failed.empty()) {
        std::cout << "All checks passed.\n";
        return 0;
    }
    std::cout << "\nFailed:\n";
    for (const std::string &name : state.failed)
        std::cout << "  " << name << "\n";
    return 1;
}

}  // namespace check

#define CHECK(condition) ::check::verify(static_cast<bool>(condition), #condition, __FILE__, __LINE__)
#define CHECK_MESSAGE(condition, message)                                                                              \
    ::check::verify(static_cast<bool>(condition), #condition, (message), __FILE__, __LINE__)
#define CHECK_EQ(actual, expected) ::check::compare((actual), (expected), #actual, #expected, __FILE__, __LINE__)

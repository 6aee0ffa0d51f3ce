#pragma once

// Something the window says, kept as the way to say it rather than as a
// finished text, so that whatever is shown again, after Help > Language
// among others, is said in the language in effect then.

#include <QMetaType>
#include <QString>

#include <concepts>
#include <functional>
#include <utility>

namespace ui {

// A callable that puts words together.
template <typename Say>
concept SaysText = std::invocable<const Say &> && std::convertible_to<std::invoke_result_t<const Say &>, QString>;

class Words {
public:
    Words() = default;
    // Words that read the same in any language, or were put together already.
    Words(QString text) : say_([text = std::move(text)] { return text; }) {}
    // Called each time the words are shown, so that its tr() calls look up
    // the language in effect then.
    template <SaysText Say>
    Words(Say say) : say_(std::move(say))
    {
    }

    QString said() const { return say_ ? say_() : QString(); }

private:
    std::function<QString()> say_;
};

}  // namespace ui

Q_DECLARE_METATYPE(ui::Words)

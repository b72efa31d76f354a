#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

// Chooses between a raw transcript and the backend's corrected text for clients that hold both.
namespace TranscriptFinalizer {

namespace detail {
// QChar::isSpace covers Unicode white space, line and paragraph separators, tabs and newlines.
inline bool isBlank(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}
} // namespace detail

// Calls `deliver` exactly once with the chosen text and returns its result. The corrected text wins
// unless it is absent or blank; whichever is chosen is passed on exactly as it came.
template <typename Deliver>
requires std::is_invocable_v<Deliver, const QString&>
decltype(auto) finalize(const QString& raw, const std::optional<QString>& corrected, Deliver&& deliver)
{
    const QString& chosen = corrected && !detail::isBlank(*corrected) ? *corrected : raw;
    return std::invoke(std::forward<Deliver>(deliver), chosen);
}

} // namespace TranscriptFinalizer

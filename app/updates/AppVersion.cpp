/*
 * Parses version text into numeric core parts and pre-release identifiers, and orders two versions
 * by their numbers position by position, then a release above its pre-releases, then pre-release
 * parts one by one.
 */
#include "app/updates/AppVersion.h"

#include <algorithm>

namespace {

// At most 18 digits keeps the value below 10^18, so toULongLong never overflows quint64.
std::optional<quint64> number(const QString& part)
{
    // Digits only: "+1", " 1" or "0x1" are not version numbers.
    if (part.isEmpty() || part.size() > 18 || !std::all_of(part.begin(), part.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return std::nullopt;
    return part.toULongLong();
}

bool isIdentifier(const QString& part)
{
    return !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('-');
    });
}

// Numeric parts compare as numbers ("10" > "9") and sort below words ("2" < "beta"); two words
// compare by UTF-16 code units, case-sensitively ("Beta" < "alpha").
std::strong_ordering comparePreReleasePart(const QString& a, const QString& b)
{
    const auto na = number(a);
    const auto nb = number(b);
    if (na && nb)
        return *na <=> *nb;
    if (na)
        return std::strong_ordering::less;
    if (nb)
        return std::strong_ordering::greater;
    const int c = QString::compare(a, b, Qt::CaseSensitive);
    return c < 0 ? std::strong_ordering::less : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

} // namespace

std::optional<AppVersion> AppVersion::parse(const QString& text)
{
    QString rest = text.trimmed();
    // The stored text keeps the trimmed input, 'v' and build metadata included.
    if (rest.startsWith(QLatin1Char('v')) || rest.startsWith(QLatin1Char('V')))
        rest.remove(0, 1);
    // Metadata is cut before the '-' search, so "1.2.0+build-5" has no pre-release.
    if (const qsizetype plus = rest.indexOf(QLatin1Char('+')); plus >= 0)
        rest.truncate(plus);
    AppVersion version;
    version.m_text = text.trimmed();
    QString core = rest;
    // Only the first '-' splits: "1.0-rc-1" gives the one part "rc-1". "1.0-" gives one empty
    // part, which fails isIdentifier.
    if (const qsizetype dash = rest.indexOf(QLatin1Char('-')); dash >= 0) {
        core = rest.left(dash);
        version.m_preRelease = rest.mid(dash + 1).split(QLatin1Char('.'));
        if (!std::all_of(version.m_preRelease.begin(), version.m_preRelease.end(), isIdentifier))
            return std::nullopt;
    }
    // An empty core or "1..2" yields an empty part, which number() rejects.
    for (const QString& part : core.split(QLatin1Char('.'))) {
        const auto n = number(part);
        if (!n)
            return std::nullopt;
        version.m_numbers.push_back(*n);
    }
    return version;
}

std::strong_ordering AppVersion::operator<=>(const AppVersion& other) const
{
    // Missing parts read as 0, so 1.2 and 1.2.0 compare equal.
    const size_t count = std::max(m_numbers.size(), other.m_numbers.size());
    for (size_t i = 0; i < count; ++i) {
        const quint64 a = i < m_numbers.size() ? m_numbers[i] : 0;
        const quint64 b = i < other.m_numbers.size() ? other.m_numbers[i] : 0;
        if (a != b)
            return a <=> b;
    }
    // A release is above every pre-release of the same numbers.
    if (m_preRelease.isEmpty() || other.m_preRelease.isEmpty())
        return other.m_preRelease.isEmpty() && m_preRelease.isEmpty() ? std::strong_ordering::equal
            : m_preRelease.isEmpty()                                  ? std::strong_ordering::greater
                                                                      : std::strong_ordering::less;
    // After a shared prefix the shorter list is lower: "beta" < "beta.1".
    const qsizetype parts = std::min(m_preRelease.size(), other.m_preRelease.size());
    for (qsizetype i = 0; i < parts; ++i)
        if (const auto c = comparePreReleasePart(m_preRelease[i], other.m_preRelease[i]); std::is_neq(c))
            return c;
    return m_preRelease.size() <=> other.m_preRelease.size();
}

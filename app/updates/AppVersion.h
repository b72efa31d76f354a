#pragma once

#include <QString>
#include <QStringList>

#include <compare>
#include <optional>
#include <vector>

// A release version as the feed and the build write it: dot-separated numbers ("1.10.2"), with an
// optional pre-release tail after '-' ("1.2.0-beta.2") and build metadata after '+', which is
// ignored. Numbers compare as numbers (1.10 > 1.9), missing trailing numbers count as 0
// (1.2 == 1.2.0), and a pre-release sorts before its release, its parts compared as semantic
// versioning does (numeric parts numerically and below words, words by their characters).
class AppVersion {
public:
    static std::optional<AppVersion> parse(const QString& text);

    QString toString() const { return m_text; }
    bool isPreRelease() const { return !m_preRelease.isEmpty(); }

    std::strong_ordering operator<=>(const AppVersion& other) const;
    bool operator==(const AppVersion& other) const { return std::is_eq(*this <=> other); }

private:
    QString m_text;
    std::vector<quint64> m_numbers;
    QStringList m_preRelease;
};

#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The allowance the backend last reported, kept in the shared store so the keyboard, the session
// and other runs all see the same figures.
struct QuotaSnapshot {
    std::optional<QString> tier;
    // Absent, or at least 1.
    std::optional<qint64> limitSeconds;
    // Only a snapshot written on now's calendar day (local time) has it; below 1 reads as 0.
    std::optional<qint64> remainingSeconds;
    std::optional<bool> bestAllowed;
    // Below 1 reads as 0.
    qint64 creditSeconds = 0;
    std::optional<QDateTime> updatedAt;

    static QuotaSnapshot load(const QDateTime& now = QDateTime::currentDateTime());

    // Merges a quota report into the stored snapshot. Reports for the same tier and limit that
    // arrive within 60 s of each other on the same day may only lower the stored remaining
    // balance: the replies to one transcription's chunks arrive in any order. Safe from any thread.
    static void merge(const std::optional<QString>& tier, std::optional<qint64> limitSeconds,
        std::optional<qint64> remainingSeconds, std::optional<bool> bestAllowed, std::optional<qint64> creditSeconds,
        const QDateTime& now = QDateTime::currentDateTime());
};

#pragma once

#include "app/history/TranscriptionEntry.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The span of history the impact figures cover, in picker order.
enum class ImpactPeriod { week, month, all };

inline constexpr std::array<ImpactPeriod, 3> impactPeriods
    = {ImpactPeriod::week, ImpactPeriod::month, ImpactPeriod::all};
// The page opens on this one.
inline constexpr ImpactPeriod defaultImpactPeriod = ImpactPeriod::month;

QString rawValue(ImpactPeriod period);
std::optional<ImpactPeriod> impactPeriodFromRawValue(const QString& raw);
// "7 days", "30 days", "All time" in the interface language.
QString label(ImpactPeriod period);

// The earliest moment counted: the same local time of day 7 or 30 calendar days before now
// (not a multiple of 24 hours, which a daylight-saving change would shift). None for all time.
std::optional<QDateTime> startDate(ImpactPeriod period, const QDateTime& now);
// The entries of the period, in list order.
QList<TranscriptionEntry> entriesIn(
    ImpactPeriod period, const QList<TranscriptionEntry>& entries, const QDateTime& now);

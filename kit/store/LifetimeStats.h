#pragma once

#include <QtGlobal>

// Running totals over every dictation, shared with the companion keyboard, which shows them.
struct LifetimeStats {
    qint64 words = 0;
    qint64 dictations = 0;
    double audioSeconds = 0;
    double costSeconds = 0;

    static LifetimeStats load();
    // Counts one dictation; negative amounts count as 0.
    static void add(qint64 words, double audioSeconds, double costSeconds);
    // Takes totals counted elsewhere, once ever, and only when they count more dictations than
    // the stored ones.
    static void seed(qint64 words, qint64 dictations, double audioSeconds, double costSeconds);
};

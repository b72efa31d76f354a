#pragma once

#include <QString>

// One segment of a recogniser's best path, as the recogniser spelled it: fillers such as "<sil>"
// and pronunciation variants such as "read(2)" included.
struct RecognizedWord {
    QString token;
    // Posterior probability of the segment; may stray slightly outside 0…1 from rounding.
    double posterior = 0;
};

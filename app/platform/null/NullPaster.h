#pragma once

#include "app/platform/Paster.h"

// No way to type into other applications: every paste ends as "copied only".
class NullPaster : public Paster {
    Q_OBJECT

public:
    using Paster::Paster;

    bool isAllowed() const override { return false; }
    void activate(const RunningApplication&) override { }
    bool isActive(const RunningApplication&) const override { return false; }
    bool hasTerminated(const RunningApplication&) const override { return false; }
    QCoro::Task<bool> sendPasteChord(std::optional<RunningApplication> target) override;
};

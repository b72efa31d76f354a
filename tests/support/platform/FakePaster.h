#pragma once

#include "app/platform/Paster.h"

#include <QStringList>

class Clipboard;

// A paster whose answers the test scripts and which records what it was asked to do.
class FakePaster : public Paster {
    Q_OBJECT

public:
    // With a clipboard, every keystroke records the text the target would have pasted.
    explicit FakePaster(Clipboard* clipboard = nullptr, QObject* parent = nullptr);

    bool allowed = true;
    // isActive() turns true on this call after an activation (1: at once); 0: never.
    int activeOnPoll = 1;
    bool terminated = false;
    // What sendPasteChord() answers: false stands for a layout without the chord or a keyboard
    // held by another window.
    bool chordSent = true;

    QList<RunningApplication> activations;
    int activePolls = 0;
    int chordCount = 0;
    QStringList pasted;

    bool isAllowed() const override { return allowed; }
    void activate(const RunningApplication& application) override;
    bool isActive(const RunningApplication& application) const override;
    bool hasTerminated(const RunningApplication&) const override { return terminated; }
    QCoro::Task<bool> sendPasteChord(std::optional<RunningApplication> target) override;

private:
    Clipboard* m_clipboard = nullptr;
};

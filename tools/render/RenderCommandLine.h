#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a harness run was asked for: `meravox-render` (or `meravox`, which hands these switches on)
// with one of the picture switches and its arguments.
struct RenderCommandLine {
    enum class Action {
        invalid,
        popover,
        onboarding,
        spellcheck,
        window,
        impact,
    };

    Action action = Action::invalid;
    // `--render-popover`: where the PNG goes, the dark appearance, a sample transcript, and a
    // remaining balance shown for the picture only.
    struct Popover {
        QString path = QStringLiteral("/tmp/mvx-popover.png");
        bool dark = false;
        bool sample = false;
        std::optional<qint64> quota;
    } popover;
    // `--render-onboarding`: the PNG (empty: mvx-onboarding.png in the temporary folder), the
    // dark appearance and the page (0 to 4).
    struct Onboarding {
        QString path;
        bool dark = false;
        int page = 0;
    } onboarding;
    // `--render-spellcheck`: the folder for the PNGs; empty means the temporary folder.
    QString spellcheckDirectory;
    // `--render-window`: the tab ("impact", "dictate", "history", "settings", "account"), the
    // PNG (empty: mvx-window-<tab>.png in the temporary folder), the dark appearance, sample content.
    struct Window {
        QString tab;
        QString path;
        bool dark = false;
        bool sample = false;
    } window;
    // `--render-impact`: the PNG (empty: mvx-impact.png in the temporary folder) and the dark appearance.
    struct Impact {
        QString path;
        bool dark = false;
    } impact;
    QString errorText;

    // The switches, in the order they win when several are given.
    static const QStringList& switches();
    static QString usage();
    static RenderCommandLine parse(const QStringList& arguments);
};

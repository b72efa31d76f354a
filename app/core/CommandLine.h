#pragma once

#include "app/platform/InstanceRequest.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the user asked of `meravox` on its command line.
struct CommandLine {
    enum class Action {
        run,
        help,
        version,
        invalid,
        transcribe,
        renderPopover,
        renderOnboarding,
        renderSpellcheck,
        renderWindow,
        renderImpact,
        authProbe,
    };

    Action action = Action::run;
    // With `run`: what this launch asks of the running instance (or of itself when it is the first).
    InstanceRequest request;
    // With `transcribe`: the files in the order given, the language mode for this run ("am",
    // "am-en", "en"; empty keeps the setting) and whether a partial allowance is taken unasked.
    QStringList files;
    QString language;
    bool allowPartial = false;
    // With `renderPopover`: where the PNG goes, the dark appearance, a sample transcript, and a
    // remaining balance shown for the picture only.
    struct RenderPopover {
        QString path = QStringLiteral("/tmp/mvx-popover.png");
        bool dark = false;
        bool sample = false;
        std::optional<qint64> quota;
    } renderPopover;
    // With `renderOnboarding`: the PNG (empty: mvx-onboarding.png in the temporary folder), the
    // dark appearance and the page (0 to 4).
    struct RenderOnboarding {
        QString path;
        bool dark = false;
        int page = 0;
    } renderOnboarding;
    // With `renderSpellcheck`: the folder for the PNGs; empty means the temporary folder.
    QString renderSpellcheckDirectory;
    // With `renderWindow`: the tab ("impact", "dictate", "history", "settings", "account"), the
    // PNG (empty: mvx-window-<tab>.png in the temporary folder), the dark appearance, sample content.
    struct RenderWindow {
        QString tab;
        QString path;
        bool dark = false;
        bool sample = false;
    } renderWindow;
    // With `renderImpact`: the PNG (empty: mvx-impact.png in the temporary folder) and the dark appearance.
    struct RenderImpact {
        QString path;
        bool dark = false;
    } renderImpact;
    QString helpText;
    QString errorText;

    static CommandLine parse(const QStringList& arguments);
};

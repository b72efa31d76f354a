/*
 * Forwards each chord a recorder announces to the global shortcut and hands any refusal back to
 * the recorder.
 */
#include "app/ui/shortcut/ShortcutRecorderBinding.h"

#include "app/platform/GlobalShortcut.h"
#include "app/ui/shortcut/ShortcutRecorder.h"

#include <QPointer>

void bindShortcutRecorder(ShortcutRecorder& recorder, GlobalShortcut& shortcut)
{
    // Guards against the shortcut being deleted first; with the recorder as context, the
    // connection ends when the recorder does.
    QPointer<GlobalShortcut> target(&shortcut);
    QObject::connect(
        &recorder, &ShortcutRecorder::shortcutChanged, &recorder, [&recorder, target](const QKeySequence& chord) {
            if (!target)
                return;
            if (auto changed = target->changeShortcut(chord); !changed)
                recorder.refuse(changed.error());
        });
}

/*
 * Implements the toggle and text bindings: each shows the stored value, writes the user's change
 * through SharedStore, and follows SettingsNotifier updates for as long as the widget lives.
 */
#include "app/ui/settings/SettingsBinding.h"

#include "app/ui/settings/ToggleRow.h"

#include <QLineEdit>

namespace SettingsBinding {

void bindToggle(ToggleRow& row, const SettingsKey<bool>& key)
{
    row.setOn(SharedStore::value(key));
    QObject::connect(&row, &ToggleRow::toggled, &row, [key](bool on) { SharedStore::setValue(key, on); });
    SettingsNotifier::instance().watch(key, &row, [&row](bool on) { row.setOn(on); });
}

void bindText(QLineEdit& field, const SettingsKey<QString>& key)
{
    field.setText(SharedStore::value(key));
    QObject::connect(&field, &QLineEdit::editingFinished, &field, [&field, key] {
        // Unmodified means no typing since the last write, so pressing Return or leaving the field
        // writes nothing.
        if (!field.isModified())
            return;
        field.setModified(false);
        SharedStore::setValue(key, field.text());
    });
    SettingsNotifier::instance().watch(key, &field, [&field](const QString& text) {
        // Skipped while the user has unfinished edits, so their text survives.
        if (!field.isModified() && field.text() != text)
            field.setText(text);
    });
}

} // namespace SettingsBinding

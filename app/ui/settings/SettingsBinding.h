#pragma once

#include "kit/store/SettingsKey.h"
#include "kit/store/SettingsNotifier.h"
#include "kit/store/SharedStore.h"

#include <QAbstractButton>

#include <type_traits>

class QLineEdit;
class ToggleRow;

// One line ties a widget to a setting: the widget shows the key's value (its default when
// absent), follows every change made elsewhere (another window, another process), and writes
// the user's edit to the key once. The binding lasts as long as the widget.
namespace SettingsBinding {

// The switch shows the setting; the user's flip writes it.
void bindToggle(ToggleRow& row, const SettingsKey<bool>& key);

// The field shows the setting; an edit is written when the user finishes it (Return or leaving
// the field). A change made elsewhere while the user is editing waits: their text is not lost.
void bindText(QLineEdit& field, const SettingsKey<QString>& key);

// One option of a choice: the button is checked while the key holds `value`, and clicking it
// writes `value`. Bind each option of the choice to the same key.
template <typename T>
void bindChoice(QAbstractButton& button, const SettingsKey<T>& key, const std::type_identity_t<T>& value)
{
    button.setCheckable(true);
    button.setChecked(SharedStore::value(key) == value);
    QObject::connect(&button, &QAbstractButton::clicked, &button, [&button, key, value] {
        SharedStore::setValue(key, value);
        // Clicking the chosen option again unchecks a checkable button, and writes nothing that
        // would check it again: it stays chosen here.
        button.setChecked(SharedStore::value(key) == value);
    });
    SettingsNotifier::instance().watch(
        key, &button, [&button, value](const T& current) { button.setChecked(current == value); });
}

} // namespace SettingsBinding

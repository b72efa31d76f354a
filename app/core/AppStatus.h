#pragma once

#include <QMetaType>
#include <QString>

// What the dictation session is doing, as every window shows it.
struct AppStatus {
    enum class Kind { idle, recording, transcribing, error };
    Kind kind = Kind::idle;
    // error: the user's text, already in the interface language.
    QString message;

    static AppStatus idle() { return {}; }
    static AppStatus recording() { return {Kind::recording, {}}; }
    static AppStatus transcribing() { return {Kind::transcribing, {}}; }
    static AppStatus error(QString message) { return {Kind::error, std::move(message)}; }
    bool isError() const { return kind == Kind::error; }
    bool operator==(const AppStatus&) const = default;
};

Q_DECLARE_METATYPE(AppStatus)

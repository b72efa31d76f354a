/*
 * A kind plus the text shown for a failure, built through the named constructors.
 */
#pragma once

#include <QMetaType>
#include <QString>

// Where on-device English stands.
struct LocalEnglishState {
    enum class Kind { unknown, unsupported, preparing, ready, failed };
    Kind kind = Kind::unknown;
    // failed: the user's text.
    QString reason;

    static LocalEnglishState unknown() { return {}; }
    static LocalEnglishState unsupported() { return {Kind::unsupported, {}}; }
    static LocalEnglishState preparing() { return {Kind::preparing, {}}; }
    static LocalEnglishState ready() { return {Kind::ready, {}}; }
    static LocalEnglishState failed(QString reason) { return {Kind::failed, std::move(reason)}; }
    // The defaulted comparison also compares the reason, so failures with different texts count as
    // different states.
    bool operator==(const LocalEnglishState&) const = default;
};

Q_DECLARE_METATYPE(LocalEnglishState)

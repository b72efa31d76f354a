#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The learned substitutions as learned_model.json holds them: each wrong word with its right word,
// the neighbours it was seen between and how many learning runs confirmed it.
namespace LearnedCorrections {

struct Context {
    std::optional<QString> prev;
    std::optional<QString> next;

    bool operator==(const Context&) const = default;
};

struct Pair {
    QString wrong;
    QString right;
    QList<Context> contexts; // oldest first
    qint64 count = 1;
    QDateTime lastSeen;

    bool operator==(const Pair&) const = default;
};

struct Model {
    qint64 version = 1;
    QList<Pair> pairs;

    bool operator==(const Model&) const = default;
};

} // namespace LearnedCorrections

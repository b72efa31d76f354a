#pragma once

#include "kit/text/LearnedModel.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// learned_model.json at one path: its JSON form, the lock that keeps learning runs of several
// processes (the application, mvxtool) from losing each other's pairs, and the backup of a file
// that does not decode. Every call reads the file afresh; only decoding is skipped when the bytes
// are exactly those decoded or saved last time in this process, which keeps a read per transcript
// cheap. Safe to use from any thread.
class LearnedModelFile {
public:
    using Model = LearnedCorrections::Model;

    static constexpr char fileName[] = "learned_model.json";
    static constexpr char backupFileName[] = "learned_model.json.bak";

    explicit LearnedModelFile(QString path);

    const QString& path() const { return m_path; }

    // The stored model; nothing when there is none or it cannot be read or decoded. Never touches
    // the file.
    std::shared_ptr<const Model> read() const;
    // As read(), and a file that does not decode is moved to the backup name.
    std::shared_ptr<const Model> load() const;
    // One read-change-write under the lock: `change` gets the stored model, or an empty one when
    // there is none or a damaged one was moved aside, and the result is saved. Nothing happens when
    // the lock cannot be had or the stored file can be neither read nor moved aside: saving over
    // it would destroy the user's model.
    void update(const std::function<void(Model&)>& change) const;

    static QByteArray encode(const Model& model);
    static std::optional<Model> decode(const QByteArray& json);

private:
    QString m_path;
};

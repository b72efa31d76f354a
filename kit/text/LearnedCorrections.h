#pragma once

#include "kit/text/LearnedModel.h"

#include <QString>
#include <QStringList>

// Single-word substitutions learned from the user's edits of transcripts and re-applied to later
// ones. The model lives only in learned_model.json in the shared folder; every call reads it afresh.
// The parts: LearnedModelFile (the file), WordAlignment (what an edit changed), CorrectionPolicy
// (what is learned and applied).
namespace LearnedCorrections {

// Learns from one edit of `raw` into `edited`. Never fails visibly; a model it cannot read safely
// is never overwritten.
void learn(const QString& raw, const QString& edited);

// The text with the confirmed substitutions applied, or the text unchanged.
QString apply(const QString& text);

// The stored model; an empty version-1 model when there is none. A file that does not decode is
// moved to learned_model.json.bak.
Model load();

// The `right` words of the stored model, for the spell checker's known words. Read-only: an
// undecodable file gives an empty list and is left where it is.
QStringList knownRightWords();

// Full path of learned_model.json in the shared folder.
QString modelPath();

} // namespace LearnedCorrections

#pragma once

#include <QString>

// `meravox --render-spellcheck [DIR]`: reviews a fixed Amharic sample in the editor off screen,
// prints what it marked, the menu of the first marked word, the text and caret after picking its
// first proposal, and writes a PNG before and after the replacement into DIR (default: the
// temporary folder). Needs no running instance and shows no tray icon; runs in a scratch home over
// a copy of the user's settings. Builds its own QApplication.
namespace SpellcheckRender {

// The sample: at least two words the checker flags.
QString sampleText();
// The process's exit status: 0 once the lines and PNGs are out.
int run(int argc, char* argv[], const QString& directory);

} // namespace SpellcheckRender

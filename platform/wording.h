// The window's texts in the reader's language. The Chinese wording is the
// source text: reports and the command line keep it byte for byte, and the
// window looks each marked source up in its translation. It sits at the
// bottom of the layers so that every table of texts can be marked.
#pragma once

#include <string>

// Marks a source text for Qt's lupdate (read there as QT_TRANSLATE_NOOP);
// every such text of the logic layers has the context "kvx".
#define KVX_TRANSLATE_NOOP(context, source) source

namespace kvx {

// Puts a marked source text into the reader's language.
using Wording = std::string (*)(const char* source);

// The source text itself: the wording of reports and the command line.
inline std::string SourceWording(const char* source) { return source; }

}  // namespace kvx

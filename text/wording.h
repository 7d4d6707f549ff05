// The window's texts in the reader's language. The Chinese wording is the
// source text: reports and the command line keep it byte for byte, and the
// window looks each marked source up in its translation.
#pragma once

#include <initializer_list>
#include <string>

// Marks a source text for Qt's lupdate (read there as QT_TRANSLATE_NOOP);
// every such text of the logic layers has the context "kvx".
#define KVX_TRANSLATE_NOOP(context, source) source

namespace kvx {

// Puts a marked source text into the reader's language.
using Wording = std::string (*)(const char* source);

// The source text itself: the wording of reports and the command line.
std::string SourceWording(const char* source);

// text with %1, %2 ... replaced by the arguments in order.
std::string Fill(std::string text, std::initializer_list<std::string> arguments);

}  // namespace kvx

// The program's message boxes, which an unattended headless run writes to
// standard error instead, since nobody is there to close them.
#pragma once

class QString;
class QWidget;

namespace kvx {

// Process-wide; false until the main window sets it for an unattended run.
void SetUnattended(bool unattended);
bool Unattended();

// An error box with the caption "Korvex Pro", or the text on standard
// error when unattended.
void ShowError(QWidget* parent, const QString& text);
// The same for a notice (an information box).
void ShowNotice(QWidget* parent, const QString& text);

}  // namespace kvx

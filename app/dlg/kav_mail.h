// TKavMail: sends a message with attachments through the user's mail
// program. When the mail program cannot be started with the files attached,
// the files go to the clipboard as a file list, the user is told to paste
// them, and the mail program is opened on a "mailto:" address.
#pragma once

#include "app/report/mail_step.h"

class QWidget;

namespace mirvo::dlg {

// How the message went: to the mail program with its attachments, through
// the clipboard, or not at all (the mail program could not be started).
enum class TMailRoute { mrMailProgram, mrClipboard, mrFailed };

TMailRoute sendMail(QWidget* parent, const report::TMailMessage& message);

// Puts the files on the clipboard as a list of files to paste.
void putFilesOnClipboard(const std::vector<std::filesystem::path>& files);

}  // namespace mirvo::dlg

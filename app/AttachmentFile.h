#pragma once
// Saving an attachment: the decoded content already lies in a temporary file;
// saving copies it to the place the user chose.
#include <QString>
#include <string>

// The file name to propose for an attachment's suggested name (already
// converted for display): the saved-name rule of the command line
// (app/common/SavedFileName.h), so a name from a message cannot point into
// another folder, hide itself or carry a bidi override.
QString SafeAttachmentName(const QString& suggestedName);

// Copies the attachment's file to target, replacing a file already there
// (the save dialog has asked); the copy gets the mode of a saved file
// (kSavedFileMode less the umask), not the temporary file's private one. Raises EFCreateError
// "Cannot create file "%s". %s" with the target and the system's reason.
void CopyAttachmentFile(const std::string& savedFilePath, const QString& target);

// The attachment list's text for an attachment: its name and the size of its
// decoded file ("notes.txt  (1.5 KB)"); the name alone when the file is gone.
QString AttachmentItemText(const QString& name, const std::string& savedFilePath);

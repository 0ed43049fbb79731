#pragma once
// The characters from outside that steer how a text is shown instead of
// showing: a subject, a sender, an attachment name or a message text may
// carry them to hide or reorder what the reader sees ("invoice" U+202E
// "fdp.exe" reads as "invoiceexe.pdf"). Every front end treats this one set
// alike: the terminal writes them as visible escapes (TerminalText), the
// window shows the same escapes, and a saved file's name drops them.
//
//   C0 controls U+0000-U+001F and DEL U+007F
//   C1 controls U+0080-U+009F
//   bidi embeddings and overrides U+202A-U+202E, isolates U+2066-U+2069
//   bidi marks U+200E, U+200F and U+061C
//   line and paragraph separators U+2028, U+2029
//
// Tab and line feed are C0 controls too: whether they may stay (a text of
// several lines) is the caller's decision.

bool IsSteeringCharacter(char32_t code);

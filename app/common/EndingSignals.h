#pragma once
// What both front ends do when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends them: remove
// the process's temporary files (the registry of platform/IdTempFile.h:
// decoded attachments, a spilled text, a copy not yet complete), run the
// front end's own last step, then end as the signal ends a process.
//
// beforeEnding runs inside the signal handler: async-signal-safe calls only.
// Installed once, at program start.
void InstallEndingSignalHandlers(void (*beforeEnding)() = nullptr);

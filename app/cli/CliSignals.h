#pragma once
// What the command line does when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends it: what
// both front ends do (app/common/EndingSignals.h: the temporary files go),
// and, before the end, give the terminal back its settings when the password
// prompt had turned echo off. SIGPIPE is ignored, so that a reader that went
// away shows as a failed write (EPIPE) and the command cleans up.
#include <termios.h>

// Installs the handlers; once, at program start.
void InstallCliSignalHandlers();

// The terminal settings a signal puts back on fd until ForgetTerminal.
void RestoreTerminalOnSignal(int fd, const termios& settings);
void ForgetTerminal();

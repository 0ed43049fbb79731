#pragma once
// The small dialog that edits the server's host and user name.
#include "app/ServerSettings.h"

class QWidget;

// Shows the dialog filled from settings; on OK copies the edited host and
// user name back into settings and returns true.
bool RunSettingsDialog(QWidget* parent, TServerSettings& settings);

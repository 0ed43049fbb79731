#pragma once
// The dialog that edits the server settings: host, user name, port, TLS mode
// (none / STLS / implicit TLS), an optional CA file (typed or chosen with a
// file dialog) and whether the server's certificate is checked.
//
// Choosing implicit TLS while the port is 110 proposes 995, and choosing none
// or STLS while it is 995 proposes 110 (ProposedPort). While TLS is on and
// the certificate check is off, a warning line says that the server is not
// checked.
//
// Qt object names, for tests: ServerHost, ServerUsername, ServerPort (spin
// box), ServerTLS (combo box, item data the TIdTLSMode as int), ServerCAFile,
// ServerCAFileBrowse (opens the file dialog "CAFileDialog"), ServerVerifyPeer
// (check box), UnverifiedWarning (label).
#include "app/ServerSettings.h"

class QWidget;

// Shows the dialog filled from settings; on OK copies the edited values back
// into settings (texts trimmed) and returns true. Cancel changes nothing.
bool RunSettingsDialog(QWidget* parent, TServerSettings& settings);

#pragma once
// Mail texts travel as Big5 bytes; the window converts them to Unicode only
// at the moment it shows them. ASCII passes through unchanged. The conversion
// itself (Big5ToUtf8, Utf8ToBig5) is shared with the command line.
#include <QString>
#include <string_view>

#include "platform/IdCharset.h"

// Big5ToUtf8 as a QString for a widget.
QString Big5ToQString(std::string_view big5);

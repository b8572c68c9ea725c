#pragma once
// Registered clipboard formats: a name gets one number for the life of the
// process (the same name, the same number), from 0xC000 up as the platform
// numbers them. The clipboard code maps a number back to its name, which is
// also the MIME type the data is offered under.
#include <QString>
#include "platform/wintypes.h"

// 0 for an empty name.
UINT RegisterClipboardFormat(const QString& name);
// Empty for a number that was not registered.
QString GetClipboardFormatName(UINT format);

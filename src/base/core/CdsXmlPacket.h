#pragma once
// The XML data-packet form of client-dataset files:
//   <?xml version="1.0" standalone="yes"?><DATAPACKET Version="2.0"><METADATA>
//   <FIELDS><FIELD attrname=".." fieldtype=".." .../></FIELDS><PARAMS .../></METADATA>
//   <ROWDATA><ROW a=".." .../></ROWDATA></DATAPACKET>
#include "core/CdsTypes.h"

#include <QByteArray>

namespace vx {

// Parses a packet. Rows of a change log (RowState) are resolved to the current
// rows. Throws vx::Error naming what is wrong and where; never returns a partial packet.
CdsPacket cdsReadXmlPacket(const QByteArray &data);

// Writes the packet as UTF-8 without a change log. Characters that XML 1.0
// cannot carry (control characters other than tab, CR and LF) are left out.
QByteArray cdsWriteXmlPacket(const CdsPacket &packet);

} // namespace vx

#pragma once
// The XML form of stored objects: an "object" element holding one "property"
// element per stored value, string lists as "line" children, collections as
// "item" children.
#include <QString>

class TPersistent;

namespace vx::stored {

// Raises vx::Error when the file cannot be written.
void exportToXml(const TPersistent *obj, const QString &fileName);
// Sets the properties the file names, each converted by the property's own
// type. Raises vx::Error on an unreadable or malformed file or a number that
// does not parse; what was set before that stays set.
void importFromXml(TPersistent *obj, const QString &fileName);

// Floating point values as XML text: up to 15 significant digits with a
// decimal point; reading also takes the decimal comma of older files.
QString formatXmlFloat(double v);
bool parseXmlFloat(const QString &text, double *v);

} // namespace vx::stored

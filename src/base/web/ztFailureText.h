#pragma once
// Failures in words a person can act on. The transfer layers report failures
// as "<text> (Code <n>)" (the browser engine's text is an identifier such as
// "net::ERR_NAME_NOT_RESOLVED"); what the user reads first says what happened
// and what to check, the raw form stays in the details for support.
#include <QString>

namespace vx {

struct TFailureText
{
    QString Text;    // what happened, in words
    QString Details; // the raw text and code; empty when there is nothing more

    // Text, then "Details: ..." on a line of its own when there are details.
    QString Joined() const;
};

// Maps every line of AMessage that is a raw failure ("<text> (Code <n>)", a
// bare "net::ERR_..." or "Error <n>") to words; the raw lines go to Details
// in their order. Other lines stay as they are. A text already joined by
// Joined() comes back split the same way again.
TFailureText DescribeFailure(const QString &AMessage);

// An HTTP status as a reply to a request in words ("The page was not found
// (HTTP 404)."); a status below 100 means no reply came at all.
QString DescribeHttpStatus(int AStatusCode);

} // namespace vx

#pragma once
// The submission feature's entries in the table of calls across features.
void RegisterSubmissionTools();
